#pragma once
// ModalHook - every modal dialog a control shows goes through here (and those
// of the sample container, which tests drive together with its controls): by
// default the dialog's own exec(), in tests a hook that looks at the dialog and
// answers it, so no test waits on a box nobody can close. The hook lives in the
// shared automation library, so it reaches dialogs of controls loaded as
// plugins too.

#include <functional>

class QDialog;

namespace numora {

class ModalHook {
public:
    using Hook = std::function<int(QDialog&)>;
    // Shows the dialog modally and answers its result.
    static int exec(QDialog& dialog);
    // Replaces exec(); an empty hook restores it.
    static void setHook(Hook hook);
};

}  // namespace numora
