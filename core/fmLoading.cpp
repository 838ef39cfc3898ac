/*
 * Builds a frameless box of 350 by 70 without a caption, filled edge to edge by one centred label
 * in bold type.
 */
#include "fmLoading.h"

TfmLoading* fmLoading = nullptr;

TfmLoading::TfmLoading(QWidget* parent) : FixedForm(parent, QString(), 350, 70)
{
    setObjectName(u"fmLoading"_qs);
    setWindowFlag(Qt::FramelessWindowHint, true);
    Panel1 = place(new QLabel(u"Идёт загрузка данных..."_qs), 0, 0, 350, 70);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFont(vesk::ui::pixelFont(16, true));
}
