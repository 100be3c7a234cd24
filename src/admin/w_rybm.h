#pragma once
// The operator list: every operator, edited in place and saved; a new
// operator is entered in the new-operator dialog (he needs a password), and
// an operator is deleted at once with his rights and switches.
#include "grid/w_jbxx.h"

class QToolBar;

namespace admin {

class w_rybm : public grid::w_jbxx {
    Q_OBJECT
public:
    w_rybm();
    Q_INVOKABLE void ue_insert() override;
    Q_INVOKABLE void ue_delete() override;
    Q_INVOKABLE bool ue_save() override;
    // The save button: saves and reports also when nothing changed.
    void saveList();
    // The pending edit taken and every changed operator's 可用 one the
    // login takes; false after the refusal's box.
    bool switchesAdmissible();

    QToolBar* uo_menu; // the commands of m_rybm

protected:
    // Refuses a list that leaves nobody who can log in and set the rights.
    UpdateResult updateRows(QString& refusal) override;
};

} // namespace admin
