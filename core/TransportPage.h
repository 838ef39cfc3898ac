#pragma once
// The main window's transport page: the branch's vehicles with what they
// used in the period over a splitter, and under it the waybill commands, the
// print-form choice and the waybills of the current vehicle. The page links
// the waybills to the vehicle list itself: each move of the vehicles'
// cursor requeries them and shows the print-form choice for a cargo vehicle.

#include "format/Handlers.h"
#include "grid/DataGrid.h"
#include "ui/RadioGroup.h"

#include <QPushButton>
#include <QSplitter>
#include <QWidget>

using TRadioGroup = vesk::ui::RadioGroup;

class TransportPage : public vesk::GuardedHandlers<QWidget> {
    Q_OBJECT
public:
    explicit TransportPage(QWidget* parent = nullptr);

    QSplitter* Splitter2;
    vesk::DataGrid* Transport;
    QWidget* Panel3;
    QWidget* Panel4;
    QPushButton* BRouteAdd;
    QPushButton* BRouteEdit;
    QPushButton* BRoutePrint;
    QPushButton* BRouteDel; // never shown
    TRadioGroup* RadioGroup1;
    vesk::DataGrid* tRoute;

    // The detail link of the vehicle list: the current vehicle's waybills
    // and the print-form choice.
    void spTConsumptionAfterScroll();
    // Shows the print-form choice for a current vehicle of kind 2 to 5.
    void RefRadioGroup1();

    // Column widths from a grid's client width. A fixed column takes its
    // designed width or its least width (DataGrid::fitWidths: its title and,
    // for the date, a date whole in the grid's fonts) when that is larger;
    // the shared columns give up what it takes.
    static vesk::FieldWidths transportWidths(int clientWidth, const vesk::FieldWidths& least = {});
    static vesk::FieldWidths tRouteWidths(int clientWidth, const vesk::FieldWidths& least = {});

    // Lays the page out for the window's height: the columns of both grids,
    // the vehicles taking half the window.
    void FormResize(int windowHeight);
    void SyzeDbg_Transport();
    void SyzeDbg_tRoute();

    void TransportKeyDown();
    void TransportKeyUp();
    void TransportMouseMove();
};
