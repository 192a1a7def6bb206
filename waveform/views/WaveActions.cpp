#include "waveform/views/WaveActions.h"

#include "common/desktop/MenuRows.h"
#include "common/desktop/ToolPictures.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyCombination>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using C = WaveActions::Command;

// One item of a menu table; a separator has no label. Only the first command to claim a
// key is given it.
using Row = numora::MenuRow<C>;
constexpr QKeyCombination noKey = numora::noMenuKey;
constexpr C separator = C::commandCount;

const Row fileRows[] = {
    {C::newCommand, "&New", "New waveform file", noKey, false},
    {C::openCommand, "&Open...", "Open existing waveform file", noKey, false},
    {C::saveCommand, "&Save", "Save all waveforms", noKey, false},
    {C::saveAsCommand, "Save &As...", "Save all waveforms under different name", noKey, false},
    {separator, "", "", noKey, false},
    {C::loadCommand, "&Load...", "Load additional waveforms (*.mat or *.wav files)", noKey, false},
    {C::scriptCommand, "&Command...", "Execute script command", noKey, false},
    {separator, "", "", noKey, false},
    {C::exitCommand, "E&xit", "Exit/terminate program", noKey, false},
};

const Row editRows[] = {
    {C::undoCommand, "&Undo\tCtrl+Z", "Undo last change", Qt::CTRL | Qt::Key_Z, false},
    {C::redoCommand, "&Redo\tCtrl+A", "Redo last undo", Qt::CTRL | Qt::Key_A, false},
    {separator, "", "", noKey, false},
    {C::cutCommand, "&Cut\tCtrl+X", "Cut selection to clipboard", Qt::CTRL | Qt::Key_X, false},
    {C::copyCommand, "C&opy\tCtrl+C", "Copy selection to clipboard", Qt::CTRL | Qt::Key_C, false},
    {C::pasteCommand, "&Paste\tCtrl+V", "Paste from clipboard", Qt::CTRL | Qt::Key_V, false},
    {C::deleteCommand, "&Delete\tDel", "Delete selection", QKeyCombination(Qt::Key_Delete), false},
    {separator, "", "", noKey, false},
    // Ctrl+A is Redo's: the label only names it.
    {C::selectAllCommand, "&Select All\tCtrl+A", "Select all waveform points", noKey, false},
};

const Row drawRows[] = {
    {C::freehandCommand, "&Freehand", "Freehand drawing - right mouse to terminate", noKey, true},
    {C::lineCommand, "&Line", "Line drawing - right mouse to terminate", noKey, true},
    {C::curveCommand, "&Curve Fitting", "Cubic spline (smooth) drawing - right mouse to terminate", noKey, true},
};

const Row waveformsRows[] = {
    {C::createCommand, "&Create\tCtrl+N", "Create new waveform", Qt::CTRL | Qt::Key_N, false},
    {C::deleteWaveformCommand, "&Delete Waveform\tCtrl+D", "Delete active waveform", Qt::CTRL | Qt::Key_D, false},
    {separator, "", "", noKey, false},
    {C::viewCommand, "&View...", "Select waveform to view", noKey, false},
    {C::expressionCommand, "&Expression...\tCtrl+E", "Enter/Edit waveform expression", Qt::CTRL | Qt::Key_E, false},
    {separator, "", "", noKey, false},
    // Ctrl+Z is Undo's: the label only names it.
    {C::zoomInCommand, "Zoom &In\tCtrl+Z", "Zoom in", noKey, true},
    {C::zoomOutCommand, "Zoom &Out\tCtrl+O", "Zoom out", Qt::CTRL | Qt::Key_O, false},
};

const Row dspRows[] = {
    {C::timeCommand, "&Time", "Show waveform in the time domain", noKey, false},
    {separator, "", "", noKey, false},
    {C::realPartCommand, "Frequency\tReal Part", "Show waveform real part in the frequency/transform domain", noKey,
     false},
    {C::imaginaryPartCommand, "\tImaginary Part", "Show waveform imaginary part in the frequency/transform domain",
     noKey, false},
    {C::amplitudeCommand, "\tAmplitude", "Show waveform amplitude in the frequency/transform domain", noKey, false},
    {C::phaseCommand, "\tPhase", "Show waveform phase in the frequency/transform domain", noKey, false},
};

const Row libraryRows[] = {
    {C::librarySelectCommand, "&Select...", "Select waveform segment out of the library file", noKey, false},
    {C::libraryAddCommand, "&Add...", "Add the clipboard content to the library file", noKey, false},
    {C::libraryDeleteCommand, "&Delete...", "Delete waveform segment from the library file", noKey, false},
};

const Row ioRows[] = {
    {C::uploadCommand, "Exec &Upload", "Upload active waveform", noKey, false},
    {C::downloadCommand, "Exec &Download", "Download active waveform", noKey, false},
};

const Row optionsRows[] = {
    {C::setupWaveformsCommand, "Setup Waveforms...", "Misc setup dialog", noKey, false},
    {C::setupUploadCommand, "Setup Upload...", "Select upload instrument", noKey, false},
    {C::setupDownloadCommand, "Setup Download...", "Select download instrument", noKey, false},
    {C::loadSetupCommand, "Load Setup", "Load setup", noKey, false},
    {C::saveSetupCommand, "Save Setup", "Save setup", noKey, false},
};

const Row windowRows[] = {
    {C::cascadeCommand, "&Cascade", "Arrange the windows as overlapping tiles", noKey, false},
    {C::tileCommand, "&Tile", "Arrange the windows as nonoverlapping tiles", noKey, false},
    {separator, "", "", noKey, false},
    {C::statusWindowCommand, "&Status Window", "Show status window", noKey, true},
    {C::clipboardWindowCommand, "&Clipboard Window", "Show clipboard window", noKey, true},
    {C::zoomWindowCommand, "&Zoom Window", "Show zoom window", noKey, true},
    {C::debugWindowCommand, "&Debug Window", "Show debug/output window", noKey, true},
    {separator, "", "", noKey, false},
    {C::statusLineCommand, "Status line", "Show/Hide Status Line", noKey, true},
    {C::toolBarCommand, "Tool bar", "Show/Hide Tools", noKey, true},
};

const Row helpRows[] = {
    {C::aboutCommand, "&About...", "Display program information and copyright", noKey, false},
    {C::memoryCommand, "&Memory", "Display system memory", noKey, false},
};

// The tool bar's own actions: the label is the button's tip.
const Row toolRows[] = {
    {C::toolSaveCommand, "Save all waveforms", "Save all waveforms", noKey, false},
    {C::dspToolCommand, "Show waveform amplitude in the frequency/transform domain",
     "Show waveform amplitude in the frequency/transform domain", noKey, true},
    {C::stopCommand, "Abort program execution", "Abort program execution", noKey, true},
};

// The tool bar's slots: the picture's name, whether the button is a two-state button
// (pressed as the program says), and its command (a spacer has none; only the one before
// the transfers is shown, as a gap).
struct Slot {
    const char* picture;
    bool twoState;
    C command;
    bool shown;
};

const Slot toolSlotRows[WaveActions::toolSlots] = {
    {"SpacerButton", false, separator, false},       {"OpenButton", false, C::openCommand, true},
    {"SaveButton", false, C::toolSaveCommand, true}, {"SpacerButton", false, separator, false},
    {"UndoButton", false, C::undoCommand, true},     {"RedoButton", false, C::redoCommand, true},
    {"SpacerButton", false, separator, false},       {"CutButton", false, C::cutCommand, true},
    {"CopyButton", false, C::copyCommand, true},     {"PasteButton", false, C::pasteCommand, true},
    {"SpacerButton", false, separator, false},       {"DrawFreeHand", true, C::freehandCommand, true},
    {"DrawLine", true, C::lineCommand, true},        {"DrawCubic", true, C::curveCommand, true},
    {"SpacerButton", false, separator, false},       {"NewWaveForm", false, C::createCommand, true},
    {"ZoomIn", true, C::zoomInCommand, true},        {"ZoomOut", true, C::zoomOutCommand, true},
    {"SpacerButton", false, separator, false},       {"DSPTime", true, C::dspToolCommand, true},
    {"SpacerButton", false, separator, true},        {"DownLoad", false, C::downloadCommand, true},
    {"UpLoad", false, C::uploadCommand, true},       {"StopButton", true, C::stopCommand, true},
};

// The buttons' pictures, drawn here rather than kept as image files; those the desktop
// programs share come from ToolPictures.
QIcon toolPicture(const std::string& name) {
    const QIcon shared = numora::ToolPictures::shared(name);
    if (!shared.isNull()) return shared;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 40, 120), wave(0, 140, 60);
    p.setPen(QPen(Qt::black, 1));
    auto sine = [&](int top, int height, const QColor& colour) {
        QPainterPath path;
        path.moveTo(1, top + height / 2.0);
        path.cubicTo(5, top - 2.0, 6, top - 2.0, 8, top + height / 2.0);
        path.cubicTo(10, top + height + 2.0, 11, top + height + 2.0, 15, top + height / 2.0);
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    auto arrow = [&](bool left) {
        p.setPen(QPen(ink, 2));
        p.drawArc(3, 4, 10, 9, left ? 30 * 16 : 0, 150 * 16);
        const int x = left ? 3 : 13;
        p.drawLine(x, 8, x + (left ? -2 : 2), 5);
        p.drawLine(x, 8, x + (left ? 3 : -3), 6);
    };
    if (name == "UndoButton") {
        arrow(true);
    } else if (name == "RedoButton") {
        arrow(false);
    } else if (name == "DrawFreeHand") {
        QPainterPath path;
        path.moveTo(1, 12);
        path.cubicTo(4, 2, 7, 15, 9, 7);
        path.cubicTo(10, 3, 13, 4, 15, 3);
        p.setPen(QPen(ink, 1.5));
        p.drawPath(path);
    } else if (name == "DrawLine") {
        p.setPen(QPen(ink, 1.5));
        p.drawLine(2, 13, 14, 3);
        p.setBrush(ink);
        p.drawEllipse(QPointF(2, 13), 1.5, 1.5);
        p.drawEllipse(QPointF(14, 3), 1.5, 1.5);
    } else if (name == "DrawCubic") {
        sine(3, 10, ink);
        p.setBrush(ink);
        for (const QPointF& at : {QPointF(1, 8), QPointF(8, 8), QPointF(15, 8)}) p.drawEllipse(at, 1.5, 1.5);
    } else if (name == "NewWaveForm") {
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 14, 14);
        sine(4, 8, wave);
    } else if (name == "ZoomIn" || name == "ZoomOut") {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(220, 235, 255));
        p.drawEllipse(1, 1, 10, 10);
        p.drawLine(10, 10, 15, 15);
        p.drawLine(4, 6, 8, 6);
        if (name == "ZoomIn") p.drawLine(6, 4, 6, 8);
    } else if (name == "DSPTime") {
        p.setPen(QPen(ink, 1));
        p.drawLine(1, 14, 15, 14);
        p.setPen(QPen(wave, 2));
        for (int x = 2; x <= 14; x += 3) p.drawLine(x, 14, x, 14 - (x * 7) % 11 - 1);
    } else if (name == "DownLoad" || name == "UpLoad") {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 9, 14, 6);
        p.setPen(QPen(ink, 2));
        p.drawLine(8, 1, 8, 8);
        const int tip = name == "DownLoad" ? 8 : 1, dir = name == "DownLoad" ? -3 : 3;
        p.drawLine(8, tip, 5, tip + dir);
        p.drawLine(8, tip, 11, tip + dir);
    } else if (name == "StopButton") {
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRect(5, 5, 6, 6);
    }
    return QIcon(pm);
}

}  // namespace

WaveActions::WaveActions(QMainWindow* frame) : QObject(frame) {
    struct Menu {
        Popup popup;
        const char* title;
        const Row* rows;
        std::size_t count;
    } menus[] = {
        {fileMenu, "&File", fileRows, std::size(fileRows)},
        {editMenu, "&Edit", editRows, std::size(editRows)},
        {drawMenu, "&Draw", drawRows, std::size(drawRows)},
        {waveformsMenu, "&Waveforms", waveformsRows, std::size(waveformsRows)},
        {dspMenu, "D&SP", dspRows, std::size(dspRows)},
        {libraryMenu, "&Library", libraryRows, std::size(libraryRows)},
        {ioMenu, "&I/O", ioRows, std::size(ioRows)},
        {optionsMenu, "&Options", optionsRows, std::size(optionsRows)},
        {windowMenu, "&Window", windowRows, std::size(windowRows)},
        {helpMenu, "&Help", helpRows, std::size(helpRows)},
    };
    for (const Menu& m : menus) {
        auto* menu = new QMenu(QString::fromLatin1(m.title), frame);
        popups_[m.popup] = menu;
        const Popup which = m.popup;
        connect(menu, &QMenu::aboutToShow, this, [this, which] { emit popupOpening(which); });
        numora::addMenuRows(menu, m.rows, m.count, separator, [this, frame](const Row& r) {
            QAction* a = make(r.command, r.label, r.status, r.checkable);
            // The keys work from every window of the frame.
            frame->addAction(a);
            return a;
        });
        frame->menuBar()->addMenu(menu);
    }
    for (const Row& r : toolRows) make(r.command, r.label, r.status, r.checkable);
    // The Window menu's marks: the bottom windows, the status line and the tool bar show.
    for (C c : {C::statusWindowCommand, C::clipboardWindowCommand, C::zoomWindowCommand, C::statusLineCommand,
                C::toolBarCommand})
        action(c)->setChecked(true);
    action(C::undoCommand)->setEnabled(false);
    buildToolBar(frame);

    // The status line: the message, then three panes as wide as 14 pixels a character of
    // "100%", "Mode" and "Zoom"; they start empty.
    QStatusBar* bar = frame->statusBar();
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(bar);
        panes_[i]->setFixedWidth(14 * 4);
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(panes_[i]);
    }
}

QAction* WaveActions::make(Command c, const char* label, const char* status, bool checkable) {
    auto* a = new QAction(QString::fromLatin1(label), this);
    a->setObjectName(QString::fromLatin1(QMetaEnum::fromType<Command>().valueToKey(c)));
    a->setStatusTip(QString::fromLatin1(status));
    a->setToolTip(QString::fromLatin1(status));
    a->setCheckable(checkable);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setIconVisibleInMenu(false);
    help_[std::size_t(c)] = QString::fromLatin1(status);
    connect(a, &QAction::triggered, this, [this, a, c](bool checked) {
        // The mark is the command's to set: Qt's own toggle is taken back first.
        if (a->isCheckable()) a->setChecked(!checked);
        emit triggered(c);
    });
    actions_[std::size_t(c)] = a;
    return a;
}

void WaveActions::buildToolBar(QMainWindow* frame) {
    toolBar_ = frame->addToolBar(QStringLiteral("Tools"));
    toolBar_->setObjectName(QStringLiteral("Tools"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setFixedHeight(26);
    for (int slot = 0; slot < toolSlots; ++slot) {
        const Slot& s = toolSlotRows[slot];
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QString::fromLatin1(s.picture));
        b->setAutoRaise(true);
        if (s.command == separator) {
            // A spacer only leaves a gap.
            b->setToolTip(QStringLiteral("Spacer"));
            b->setEnabled(false);
            toolBar_->addWidget(b)->setVisible(s.shown);
            if (!s.shown) toolBar_->addSeparator();
        } else {
            QAction* a = action(s.command);
            a->setIcon(toolPicture(s.picture));
            b->setDefaultAction(a);
            toolBar_->addWidget(b);
        }
        tools_[slot] = b;
    }
}

QToolButton* WaveActions::toolButton(int slot) const { return slot >= 0 && slot < toolSlots ? tools_[slot] : nullptr; }

void WaveActions::set(Command c, bool enabled) {
    QAction* a = action(c);
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
}

void WaveActions::check(Command c, bool checked) {
    QAction* a = action(c);
    if (a->isChecked() != checked) a->setChecked(checked);
}

void WaveActions::setTip(Command c, const QString& tip) {
    QAction* a = action(c);
    if (a->statusTip() != tip) a->setStatusTip(tip);
    if (a->toolTip() != tip) a->setToolTip(tip);
}

void WaveActions::setUndoTexts(const QString& undoLabel, const QString& redoLabel) {
    setTip(C::undoCommand, QStringLiteral("Undo %1").arg(undoLabel));
    setTip(C::redoCommand, QStringLiteral("Redo %1").arg(redoLabel));
}

void WaveActions::apply(const State& s) {
    const bool free = !s.running;
    const bool a = s.active, w = s.waveform, n = s.shown;
    auto rule = [&](Command c, bool enabled) { set(c, free && enabled); };

    for (C c : {C::newCommand, C::openCommand, C::saveCommand, C::saveAsCommand, C::loadCommand, C::scriptCommand})
        rule(c, true);
    set(C::exitCommand, true);

    rule(C::undoCommand, s.canUndo);
    rule(C::redoCommand, s.canRedo);
    for (C c : {C::cutCommand, C::copyCommand, C::deleteCommand, C::selectAllCommand}) rule(c, a && w && n);
    rule(C::pasteCommand, a && s.clipboard);

    // The menu asks for an active window, the buttons for its waveform: one with the other.
    for (C c : {C::freehandCommand, C::lineCommand, C::curveCommand}) rule(c, a && w && n);

    rule(C::createCommand, true);
    rule(C::viewCommand, true);
    rule(C::deleteWaveformCommand, a && n);
    rule(C::expressionCommand, a && n && s.expression);
    rule(C::zoomInCommand, a && n);
    rule(C::zoomOutCommand, a && s.zoomedIn);

    rule(C::timeCommand, a && n);
    const bool transforms = a && n && w && s.transformable;
    for (C c : {C::realPartCommand, C::imaginaryPartCommand, C::amplitudeCommand, C::phaseCommand}) {
        rule(c, transforms);
        setTip(c, transforms ? help_[std::size_t(c)] : QString::fromLatin1(notPowerOfTwo));
    }

    rule(C::librarySelectCommand, a && n);
    rule(C::libraryAddCommand, true);
    rule(C::libraryDeleteCommand, true);
    rule(C::uploadCommand, a && n);
    rule(C::downloadCommand, a && n);
    for (C c : {C::setupWaveformsCommand, C::setupUploadCommand, C::setupDownloadCommand, C::loadSetupCommand,
                C::saveSetupCommand})
        rule(c, true);

    // Arranging and showing windows, the help and Exit stay while a command runs.
    set(C::cascadeCommand, n);
    set(C::tileCommand, n);

    rule(C::toolSaveCommand, w && n);
    rule(C::dspToolCommand, s.transformable);
    // Pressed in a time window, where it shows the amplitude; else it goes back to time.
    check(C::dspToolCommand, s.timeView);
    setTip(C::dspToolCommand,
           s.timeView ? help_[std::size_t(C::amplitudeCommand)] : help_[std::size_t(C::timeCommand)]);
    set(C::stopCommand, s.abortable);
    check(C::stopCommand, s.abortable);
}
