#pragma once
// Globals of the application that every module reads: the skin and the
// logged-in operator. Set only by the start-up and the login.
#include <QString>

namespace rt {

// The logged-in operator (the record the login fills). No password here.
struct OperatorRecord {
    QString loginName;   // the operator's u_id: the key of his rights and log rows
};

struct AppGlobals {
    QString appName = QStringLiteral("toolbar");
    QString skin_name;
    OperatorRecord current_operator;
    QString current_operator_name;
};

AppGlobals& app();

} // namespace rt
