#pragma once
// A single-line edit that shows its Tag text as a tip while the pointer
// rests on it. The owning window gives it its design-time settings (tag and
// tip) right after creating it; the tip is registered once, when the edit is
// first polished, over the edit's whole area at that size.
#include "ui/n_tooltip.h"

#include <QLineEdit>

namespace ui {

class uo_sle : public QLineEdit {
    Q_OBJECT
public:
    explicit uo_sle(QWidget* parent = nullptr);

    QString tag;     // the tip text
    TipSettings tip; // style 0 (the default): no tip

    Q_INVOKABLE void ue_show_tip();
    n_tooltip& tooltip() { return inv_tooltip; }

protected:
    bool event(QEvent* e) override;

private:
    n_tooltip inv_tooltip;
    bool constructed_ = false;
};

} // namespace ui
