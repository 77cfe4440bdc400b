#include "app/KV2Application.h"

bool KV2Application::sDidSetupKorvelSetup = false;

void KV2Application::standardKorvelSetup() {
    if (sDidSetupKorvelSetup) return;
    // The default theme is installed here once the view framework offers it.
    sDidSetupKorvelSetup = true;
}

std::shared_ptr<KV2View> KV2Application::focusView() {
    // No window of this program hosts views yet.
    return nullptr;
}

std::shared_ptr<KV2View> KV2Application::findViewByName(const std::string& name, bool flag1,
                                                        bool flag2) {
    (void)name, (void)flag1, (void)flag2;
    return nullptr;
}
