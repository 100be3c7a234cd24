#pragma once
// Visitor registration: the entry form of one visitor (new, or the one whose
// customer number the list hands over) and the list of all visitors.
#include "grid/kit/forms.h"
#include "grid/kit/record_list_window.h"

class QLabel;

namespace reports {

class w_fangke_dengji_view_add : public kit::RecordEntryWindow {
    Q_OBJECT
public:
    w_fangke_dengji_view_add();
    void open() override;
    Q_INVOKABLE bool saveVisitor();

protected:
    void saved() override;

private:
    bool isNew() const;
    void startNew();
    QString parm_;   // the customer number handed over; empty for a new visitor
    QLabel* st_3;
};

class w_fangke_dengji_view : public kit::RecordListWindow {
    Q_OBJECT
public:
    w_fangke_dengji_view();
};

// Warns, once per change, of a card number that no card in use carries.
void warnOfCardNotInUse(const QString& cardNo);

} // namespace reports
