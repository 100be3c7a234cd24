/*
 * Turns the yes or no of rt::centreOnScreen into 1 or 0, with a message box on failure; a null
 * window answers 0 without a message.
 */
#include "shell/window_center.h"

#include "runtime/centring.h"
#include "runtime/dialogs.h"

namespace shell {

int window_center(QWidget* w)
{
    if (!w) return 0;
    if (!rt::centreOnScreen(w)) {
        rt::MessageBox(QStringLiteral("错误信息"), QStringLiteral("环境配置错误，请退出重来！"), rt::Icon::StopSign);
        return 0;
    }
    return 1;
}

} // namespace shell
