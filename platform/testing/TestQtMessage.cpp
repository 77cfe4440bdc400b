#include "platform/testing/TestQtMessage.h"

#include <QtGlobal>

#include "platform/QtRuntime.h"

namespace platform {

void TestQtMessage::Warn(const std::string& text) {
    // The handler is installed with the application object.
    EnsureQtApplication();
    // As a format argument, so that a '%' in the text stands as it is.
    QMessageLogger().warning("%s", text.c_str());
}

}  // namespace platform
