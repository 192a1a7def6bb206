#pragma once
// ThreadNotifyCode - the notifications the engine thread object sends to its
// control, one per engine callback (and one at the end of every evaluation).
// The code is also the id of the event the control fires for it. Blocking
// notifications hold the engine (on the worker) until the container has
// handled the event; the control answers those, and the two no engine sends,
// by signalling the reply.

namespace numox {

struct ThreadNotifyCode {
    enum : int {
        AppError = 1,
        ShowHelp = 2,
        DebugInfo = 3,
        AppPrint = 4,
        DebugStep = 5,
        VarChanged = 6,
        GraphCallback = 7,
        CalcDone = 8,
        UserEvent = 9,
        AppDlg = 10,
    };
    static constexpr bool isBlocking(int code) {
        return code == DebugStep || code == VarChanged || code == GraphCallback || code == AppDlg;
    }
    // Codes after whose event the control signals the reply: the blocking ones, the
    // two nothing sends, and codes it does not know.
    static constexpr bool signalsReply(int code) {
        return code != AppError && code != DebugInfo && code != AppPrint && code != CalcDone;
    }
};

}  // namespace numox
