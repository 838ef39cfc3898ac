#pragma once
// The frame of a resizable list of reference data: a top panel for the
// form's lookups, the list filling the room between, and a bottom panel
// whose buttons sit on the left, with the read-only count `LEhow` labelled
// "Кол-во: " and the closing button on the right edge. Centred on the
// screen when shown. Controls of the panels are placed at fixed positions;
// the panels and the list follow the form's size.

#include "format/Handlers.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vesk::forms {

class ListForm : public vesk::GuardedHandlers<QDialog> {
    Q_OBJECT
public:
    ListForm(QWidget* parent, const QString& caption, int width, int height, bool withTopPanel = true);

    QWidget* topPanel() const { return top_; }
    QWidget* bottomPanel() const { return bottom_; }
    // The list between the panels (a grid, a list box...), made a child of the form.
    void setBody(QWidget* body);

    // A button of the bottom panel at x; buttons do not take Enter as the default.
    QPushButton* addButton(const char* name, const QString& text, int x, int width = 105);
    // The count "Кол-во: " with its read-only edit `LEhow`, left of the closing button.
    QLineEdit* addCount();
    // The closing button `BExit` "Закрыть", kept on the right edge; it closes the form.
    QPushButton* addExit();

    // Shows n in the count.
    void showCount(int n);
    void showCount(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();

    QWidget* top_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLineEdit* count_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace vesk::forms
