#pragma once
// The data module: the one connection and a dataset for each use of a stored
// procedure, shared by every form (global instance SQL). Forms close a
// dataset, set its parameters and reopen or re-run it; nothing is created per
// call. Each dataset keeps its own parameters and cursor, so two datasets on
// one procedure can be open with different parameters at once.

#include "data/Connection.h"
#include "data/DatasetModel.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Variant.h"
#include "excel/ExcelApplication.h"
#include "format/Handlers.h"

#include <QDateTime>
#include <QObject>
#include <map>
#include <memory>

// The catalogue: dataset, procedure, command time-out in seconds.
#define VESK_STORED_PROCS(X) \
    X(spRole, "usp_role;1", 30) \
    X(spUsers, "usp_users;1", 30) \
    X(spData, "usp_data;1", 30) \
    X(sp_import_data, "usp_import_data;1", 30000) \
    X(spUp_ispolnitel, "usp_up_ispolnitel;1", 30) \
    X(spVer, "usp_ver;1", 30) \
    X(spSort, "usp_sort;1", 30) \
    X(spUp_Sort, "usp_up_sort;1", 30) \
    X(spStorage_type, "usp_storage_type;1", 30) \
    X(spFuel_type, "usp_fuel_type;1", 30) \
    X(spFuel, "usp_fuel;1", 30) \
    X(spStorage, "usp_storage;1", 30) \
    X(spUp_storage, "usp_up_storage;1", 30) \
    X(spUp_fuel, "usp_up_fuel;1", 30) \
    X(spEd, "usp_ed;1", 30) \
    X(spSeason, "usp_season;1", 30) \
    X(spOpen_planned, "usp_open_planned;1", 30) \
    X(spVrem_planned, "usp_vrem_planned;1", 30) \
    X(spRaz_planned, "usp_raz_planned;1", 30) \
    X(spUp_Planned, "usp_up_planned;1", 30) \
    X(spPlanned, "usp_planned;1", 30) \
    X(spMasters, "usp_masters;1", 30) \
    X(spUp_masters, "usp_up_masters;1", 30) \
    X(spStorage_out, "usp_storage_out;1", 30) \
    X(spFuel_type_storage, "usp_fuels;1", 30) \
    X(spFuel_storage, "usp_fuels;1", 30) \
    X(spInsert_coming, "usp_insert_coming;1", 30) \
    X(spDay, "usp_day;1", 30) \
    X(spOpen_expense, "usp_open_expense;1", 30) \
    X(spVrem_expense, "usp_vrem_expense;1", 30) \
    X(spSave_expense, "usp_save_expense;1", 30) \
    X(spCorrection_type, "usp_correction_type;1", 30) \
    X(spInsert_correction, "usp_insert_correction;1", 30) \
    X(spOtchet_oper, "usp_otchet_oper;1", 30) \
    X(spOtchet_akt, "usp_otchet_akt;1", 30) \
    X(spOtchet_forma4, "usp_otchet_forma4;1", 30) \
    X(spOtchet, "usp_otchet;1", 30) \
    X(spReestr_correction, "usp_reestr_correction;1", 30) \
    X(spImport_excel_plan, "usp_import_excel_plan;1", 30) \
    X(spExcel_plan, "usp_excel_plan;1", 30) \
    X(spError_excel_plan, "usp_error_excel_plan;1", 30) \
    X(spChekExcel, "usp_chek_excel;1", 30) \
    X(spChecked_Excel, "usp_checked_excel;1", 30) \
    X(spList_excel_plan, "usp_list_excel_plan;1", 30) \
    X(spPost_chek_excel, "usp_post_chek_excel;1", 30) \
    X(spSave_excel, "usp_save_excel;1", 30) \
    X(spCorrection_type_ost, "usp_correction_type_ost;1", 30) \
    X(spCity_out, "usp_city_out;1", 30) \
    X(spCity, "usp_city;1", 30) \
    X(spStorage_obj, "usp_storage_obj;1", 30) \
    X(spBalance_af, "usp_balance_af;1", 30) \
    X(spCheck_plan, "usp_check_plan;1", 30) \
    X(spKolCom, "usp_kolComing;1", 30) \
    X(spKolExp, "usp_kolExpense;1", 30) \
    X(spKolCor, "usp_kolCorrection;1", 30) \
    X(spCorrection, "usp_correction;1", 30) \
    X(spShowExpense, "usp_show_expense;1", 30) \
    X(spStorage_gas, "usp_storage_gas;1", 30) \
    X(spUp_counter, "usp_up_counter;1", 30) \
    X(spCity_gas, "usp_city_gas;1", 30) \
    X(spOtchet_counters, "usp_otchet_counters;1", 30) \
    X(spTemperatures, "usp_temperatures;1", 30) \
    X(spUp_temperatures, "usp_up_temperatures;1", 300) \
    X(spInsert_Expense, "usp_insert_expense;1", 30) \
    X(spOpen_counter, "usp_open_counter;1", 30) \
    X(spVrem_counter, "usp_vrem_counter;1", 30) \
    X(spSave_counter, "usp_save_counter;1", 30) \
    X(spOtchet_temperatures, "usp_otchet_temperatures;1", 30) \
    X(spShowTemperatures, "usp_show_temperatures;1", 30) \
    X(spSet_temperature, "usp_set_temperature;1", 30) \
    X(spOrganizations, "usp_organizations;1", 30) \
    X(spUpOrganizations, "usp_update_organizations;1", 30) \
    X(spOtchet_fuel, "usp_otchet_fuel;1", 30) \
    X(spTVid_ts_lkcmbx, "usp_tVid_ts_lkcmbx;1", 30) \
    X(spTModel, "usp_tModel;1", 30) \
    X(spUp_tDrivers, "usp_up_tDrivers;1", 30) \
    X(spUp_TModel, "usp_up_tModel;1", 30) \
    X(spUp_matlica, "usp_up_matlica;1", 30) \
    X(spMatlica, "usp_matlica;1", 30) \
    X(spTransport, "usp_transport;1", 30) \
    X(spUp_transport, "usp_up_transport;1", 30) \
    X(spTWorth_balance, "usp_tWorth_balance;1", 30) \
    X(spUp_TWorth, "usp_up_tWorth;1", 30) \
    X(spTWorth_type, "usp_tWorth_type;1", 30) \
    X(spTWorth, "usp_tWorth;1", 30) \
    X(spOtchet_stat, "usp_otchet_stat;1", 30) \
    X(spOtchet_tGsmPlan, "usp_otchet_tGsmPlan;1", 30) \
    X(spOtchet_ts, "usp_otchet_ts;1", 30) \
    X(spTMarshrut, "usp_tmarshrut;1", 30) \
    X(spUp_tMarshrut, "usp_up_tMarshrut;1", 30) \
    X(spRegionsB, "usp_regions;1", 30) \
    X(spCitiesB, "usp_cities;1", 30) \
    X(spTSeason, "usp_tSeason;1", 30) \
    X(spUp_tGsmPlan, "usp_up_tGsmPlan;1", 30) \
    X(spRaz_tGsmPlan, "usp_raz_tGsmPlan;1", 30) \
    X(spVrem_tGsmPlan, "usp_vrem_tGsmPlan;1", 30) \
    X(spOpen_tGsmPlan, "usp_open_tGsmPlan;1", 30) \
    X(spTGsmPlan, "usp_tGsmPlan;1", 30) \
    X(spTIspolnitel, "usp_tIspolnitel;1", 30) \
    X(spUp_tRoute, "usp_up_tRoute;1", 30) \
    X(spTVid_ts_PutList, "usp_tVid_ts_PutList;1", 30) \
    X(spTPricep, "usp_tPricep;1", 30) \
    X(spCheck_prob, "usp_check_prob;1", 30) \
    X(spTGet_norma_gsm, "usp_tGet_norma_gsm;1", 30) \
    X(spTFuel_type2, "usp_tFuel_type2;1", 30) \
    X(spTFuel2, "usp_tFuel;1", 30) \
    X(spConsumption, "usp_consumption;1", 180) \
    X(spIspolnitel, "usp_ispolnitel;1", 30) \
    X(spCounters, "usp_counters;1", 30) \
    X(spCounters_list, "usp_counters;1", 30) \
    X(spComing, "usp_coming;1", 30) \
    X(spExpense, "usp_expense;1", 30) \
    X(spTRoute, "usp_tRoute;1", 30) \
    X(spTRoutes, "usp_tRoute;1", 30) \
    X(spRegions, "usp_regions;1", 30) \
    X(spCities, "usp_cities;1", 30) \
    X(spTDrivers, "usp_tDrivers;1", 30) \
    X(spTVid_deyat, "usp_tVid_deyat;1", 30) \
    X(spType_transport, "usp_type_transport;1", 30) \
    X(spTFuel, "usp_tFuel;1", 30) \
    X(spTFuel_type, "usp_tFuel_type;1", 30) \
    X(spTVid_ts, "usp_tVid_ts;1", 30) \
    X(spTs_lkmbx, "usp_ts_lkmbx", 30) \
    X(spOrg_main, "usp_org;1", 30) \
    X(SpOrg, "usp_org;1", 30) \
    X(spTConsumption, "usp_tConsumption;1", 30) \
    X(spBalance, "usp_balance;1", 30) \
    X(spOtchet_city, "usp_otchet_city;1", 30) \
    X(spOtchet_storage, "usp_otchet_storage;1", 30) \
    X(spOtchet_org, "usp_otchet_org;1", 30) \
    X(spEd_gas, "usp_ed_gas;1", 30) \
    X(spTFuels, "usp_tFuels;1", 30) \
    X(spUp_tFuel, "usp_up_tFuel;1", 30) \
    X(spTMarshrut1, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut2, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut3, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut4, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut5, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut6, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut7, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut8, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut9, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut10, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut11, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut12, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut13, "usp_tMarshrutA;1", 30) \
    X(spTMarshrut14, "usp_tMarshrutA;1", 30) \
    X(spTGruz, "usp_spr_tGruz;1", 30) \
    X(spTGruz2, "usp_spr_tGruz;1", 30) \
    X(spTGruz3, "usp_spr_tGruz;1", 30) \
    X(spTGruz4, "usp_spr_tGruz;1", 30) \
    X(spTGruz5, "usp_spr_tGruz;1", 30) \
    X(spTGruz6, "usp_spr_tGruz;1", 30) \
    X(spTGruz7, "usp_spr_tGruz;1", 30) \
    X(spTGruz8, "usp_spr_tGruz;1", 30) \
    X(spTGruz9, "usp_spr_tGruz;1", 30) \
    X(spTGruz10, "usp_spr_tGruz;1", 30) \
    X(spTGruz11, "usp_spr_tGruz;1", 30) \
    X(spTGruz12, "usp_spr_tGruz;1", 30) \
    X(spTGruz13, "usp_spr_tGruz;1", 30) \
    X(spTGruz14, "usp_spr_tGruz;1", 30) \
    X(spCheck_pass, "usp_check_pass;1", 30) \
    X(spUp_Sort_row, "usp_up_sort_row;1", 30)

class TSQL : public vesk::GuardedHandlers<QObject> {
    Q_OBJECT
public:
    explicit TSQL(QObject* parent = nullptr);
    ~TSQL() override;

    vesk::Connection conn;

#define VESK_DECLARE_PROC(member, procedure, timeout) vesk::StoredProc member;
    VESK_STORED_PROCS(VESK_DECLARE_PROC)
#undef VESK_DECLARE_PROC

    vesk::Query qUpdate;
    vesk::Query qFilter;
    vesk::Query qFilChek;
    vesk::Query ADOArithabort;

    // The early-bound spreadsheet pair: the waybill prints, the vehicle
    // statistics and the limits import work through them.
    vesk::ExcelApplication MyExcel;
    vesk::ExcelWorksheet MySheets;

    // Row return: after a reopen, move a list back to the row with these
    // keys. -1 leaves the cursor where it is; a key no longer in the list
    // leaves it on the last row. The list's after-scroll link runs once, for
    // the row where the cursor ends.
    void ScrollConsumption(int object, int fuel);
    void ScrollOrder(int object, int fuel);
    void ScrollCounter(int object, const QDateTime& readingDate);
    void ScrollObject(int object);
    void ScrollPlan(int limitRow);
    void ScrollTConsumption(int vehicle);

    // The data of the two pages' detail links; each page connects its master
    // list's afterScroll and calls these. The overview's details (deliveries,
    // consumption, gas-meter readings) and the vehicle's waybills follow the
    // current row of the open lists.
    void spConsumptionAfterScroll();
    void spTConsumptionAfterScroll();
    // Whether the current overview row is on natural gas (fuel type 3): its
    // page then shows the gas-meter readings in place of the consumption.
    bool overviewRowOnGas() const;
    // Whether the current vehicle is of a cargo kind (2 to 5), which has the
    // print-form choice.
    bool vehicleHasPrintForms() const;

    // The data source of a dataset ("dsOrg" for SpOrg): the item model that
    // grids and lookup lists bind to, one per dataset, made on first use.
    vesk::DatasetModel& source(vesk::Dataset& dataset);
    // A dataset of the catalogue by its name; nullptr when there is none.
    vesk::Dataset* datasetByName(QStringView name);
    // Every dataset of the catalogue, in catalogue order.
    const std::vector<vesk::Dataset*>& datasets() const { return all_; }

private:
    std::vector<vesk::Dataset*> all_;
    std::map<const vesk::Dataset*, std::unique_ptr<vesk::DatasetModel>> sources_;
};

extern TSQL* SQL;

// Row return for any list: after a reopen, moves the list to the first row
// whose key fields equal the values ({{"code", object}, {"code_fuel", fuel}}),
// or to its last row when none does, with the bound controls suspended; the
// list's after-scroll handler runs once, for that row. Nothing on a closed
// or empty list.
using RowKeys = std::initializer_list<std::pair<const char*, vesk::Variant>>;
void returnToRow(vesk::Dataset& ds, RowKeys keys);
