#pragma once
// CSorelGrpCtrl - the graph control: a place in a container where the engine
// draws. Once its window exists it asks the engine library for a graph window
// as its child (QalixCreateGraphWin) and keeps that window covering its whole
// area; the container hands the window's id (GetWinHandle) to the engine
// control when the engine asks where to draw (the GraphCallback event), and
// asks the control to copy, print or write the window's picture, which the
// control passes on to the window as the registered notify message.
//
// The window is the engine's; the control only names it by its id. When the
// window goes away (the engine may close it) the control is left without one:
// GetWinHandle answers 0 and Copy, Print and Write do nothing, and no other
// window is ever made or named in its place. The control keeps a square shape:
// whatever size the container gives it, it takes the smaller side.

#include <QPointer>
#include <QVariant>
#include <cstdint>
#include <string>

#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlClass.h"

namespace numoxg {

class CSorelGrpCtrl : public numora::AutomationControl {
    Q_OBJECT

public:
    static constexpr int initialSide = 28;
    // The longest file name Write takes (the rest of a 500-byte buffer).
    static constexpr int maxFileNameLength = 499;
    // The error a file name that is not text, or not one Write can pass on, raises.
    static constexpr uint32_t typeMismatchCode = 1001;

    explicit CSorelGrpCtrl(QWidget* parent = nullptr);
    ~CSorelGrpCtrl() override;

    static const numora::DispatchTable& table();
    static numora::ControlClass registration();
    const numora::DispatchTable& dispatchTable() const override;
    QStringList propertyPages() const override;
    QSize sizeHint() const override;

    Q_INVOKABLE QVariant Copy();
    Q_INVOKABLE QVariant GetWinHandle();
    Q_INVOKABLE QVariant Print(const QVariant& Option);
    Q_INVOKABLE QVariant Write(const QVariant& FileName, const QVariant& Option);
    Q_INVOKABLE void AboutBox();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void siteChanged() override;

private:
    // The control's window exists: the graph window is made at the origin and then
    // given the control's area, as the first size notice would.
    void onCreate();
    // A graph window as a child of parent at r, unless one was made already.
    void createGraphWindow(QWidget* parent, const QRect& r);
    // The window is there and answers the notify message as a graph window does.
    bool isGraphAlive() const;
    // Sends the notify message with wParam M + k to a live graph window.
    void notifyGraph(unsigned k, intptr_t lParam) const;

    QPointer<QWidget> graphWindow_;
    int32_t graphHwnd_ = 0;
    bool creationAttempted_ = false;
};

}  // namespace numoxg
