#pragma once
// The borderless loading box "Идёт загрузка данных...". It is created with the
// other forms; the main window shows a loading panel of its own.

#include "ui/FixedForm.h"

#include <QLabel>

class TfmLoading : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmLoading(QWidget* parent = nullptr);

    QLabel* Panel1;
};

extern TfmLoading* fmLoading;
