#pragma once
// The hand-tag register: the locker tags kept in one grid. A new tag is
// free; its status is the desk's to change, not the register's.
#include "grid/kit/code_table_window.h"

namespace frontdesk {

class w_member_login_out_log : public kit::CodeTableWindow {
    Q_OBJECT
public:
    explicit w_member_login_out_log(const QString& className = QStringLiteral("w_member_login_out_log")) :
        CodeTableWindow(className, QStringLiteral("手牌设置"), QStringLiteral("d_hand_tag"))
    { }
};

} // namespace frontdesk
