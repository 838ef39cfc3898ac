#pragma once
// The main window's waybill commands on the transport page: "Добавить",
// "Редактировать" (and the double-click on the waybill grid) and "Удалить"
// for the current vehicle of the vehicle grid and the current waybill of
// the waybill grid, through the one waybill card fmTRoute.

namespace vesk::waybills {

void BRouteAddClick();
void BRouteEditClick();
void BRouteDelClick();

} // namespace vesk::waybills
