#pragma once
// The record entry forms of visitors, body tests and training plans, and
// their lists. An entry form opens a new record, or the one whose key its
// list hands over; the mode follows that key for the window's whole life.
#include "grid/kit/controls.h"
#include "grid/kit/forms.h"
#include "grid/kit/record_list_window.h"

#include <QDateTime>

class QLabel;

namespace reports {

struct EntrySettings {
    QString className, dataObject, title;
    QString keyColumn, timeColumn;
    QString newHeading, editHeading;
    QString keyMissing, duplicate;
    QString consultantColumn, consultantMissing; // required of a new record only
    QString cardColumn;                          // warned of when no card in use carries it
    QString picker;                              // the member picker's class
    // When set, a record is keyed by this id (handed out at its first save)
    // and a member has at most one record per time: the duplicate look-up
    // is on keyColumn and timeColumn together.
    QString idColumn;
};

class EntryForm : public kit::RecordEntryWindow {
    Q_OBJECT
public:
    explicit EntryForm(const EntrySettings& settings);
    void open() override;
    Q_INVOKABLE void pickMember();

protected:
    void saved() override;
    bool checkRecord() override;
    // The member of the form was typed, picked or read.
    virtual void memberChosen(const QString& cardNo) { Q_UNUSED(cardNo); }
    const EntrySettings& settings() const { return s_; }

private:
    bool isNew() const { return parm_.isEmpty(); }
    void startNew();
    EntrySettings s_;
    QString parm_;        // the key handed over; empty for a new record
    QDateTime shownTime_; // the time the new form showed when it opened
#define REPORTS_ENTRY_FORM_CONTROLS(X) X(QLabel, st_3, 60, 40, 1600, 110, "", 0)
    KIT_CONTROL_MEMBERS(REPORTS_ENTRY_FORM_CONTROLS)
};

class ListWindow : public kit::RecordListWindow {
    Q_OBJECT
public:
    ListWindow(const QString& className, const QString& title, const QString& dataObject, const QString& entry,
               const QString& key);
};

// Warns, once per change, of a card number that no card in use carries.
void warnOfCardNotInUse(const QString& cardNo);

const EntrySettings& visitorEntry();
const EntrySettings& bodyTestEntry();
const EntrySettings& trainingPlanEntry();

} // namespace reports
