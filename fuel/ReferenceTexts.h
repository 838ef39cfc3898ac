#pragma once
// The messages the reference-data lists share when a card's record cannot
// be saved, and their confirmation box.

#include "ui/Dialogs.h"

#include <QString>

namespace fuelref {

// Shown, and the card opened again with what was typed, when the name is empty.
inline QString emptyName() { return QStringLiteral("Не заполнено наименование!"); }
// The server refused an add: the record repeats one it has, or is not sound.
inline QString duplicateRecord() { return QStringLiteral("Невозможно добавить повторяющиеся данные"); }
// The server refused a change.
inline QString notSaved() { return QStringLiteral("Не удалось сохранить изменения!"); }
// The server refused a delete: the record is in use.
inline QString notDeletable() { return QStringLiteral("Нельза удалить данное значение!"); }

// The confirmation box of a delete: caption "Подтверждение", Yes and No; true for Yes.
inline bool confirmed(const QString& question, QWidget* parent)
{
    return vesk::ui::messageBox(question, QStringLiteral("Подтверждение"), vesk::ui::BoxIcon::Question,
                                QMessageBox::Yes | QMessageBox::No, parent)
           == QMessageBox::Yes;
}

} // namespace fuelref
