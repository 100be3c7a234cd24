#include "support/testenv.h"

#include "support/ui.h"
#include "runtime/object.h"
#include "runtime/registry.h"
#include "runtime/window.h"

#include <QApplication>

namespace testing_support {

void WindowHarness::setUp(const QString& registryFile)
{
    auto d = std::make_unique<ScriptedDialogs>();
    dialogs_ = d.get();
    rt::setDialogs(std::move(d));
    rt::setRegistryStore(std::make_unique<rt::FileRegistryStore>(registryFile));
    rt::open_parameter().clear();
    rt::runtime_error().clear();
}

void WindowHarness::closeWindows()
{
    clearResponses();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* win = qobject_cast<rt::Window*>(w))
            win->deleteLater();
        else if (w->isVisible())
            w->close();
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowHarness::tearDown()
{
    if (dialogs_) dialogs_->verify();
    rt::setDialogs(nullptr);
    dialogs_ = nullptr;
    rt::setRegistryStore(nullptr);
}

} // namespace testing_support
