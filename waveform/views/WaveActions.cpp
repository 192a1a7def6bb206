/*
 * Builds the waveform editor's command actions from tables and keeps their states current. The
 * constructor hands each menu's rows to addMenu, where a row binds a command name, label, help
 * text, key, checkable flag and a `runs(...)` call to a member of one of the Work objects. It then
 * registers every action with the frame, adds the tool bar's own rows, sets the first check marks,
 * lays out the tool bar with pictures from toolPicture and adds three status panes. apply then
 * derives each command's enabled state, mark and help text from a State snapshot, and eventFilter
 * shows the help text of greyed DSP items, which apply sets to the reason they do not apply.
 */
#include "waveform/views/WaveActions.h"

#include "common/desktop/ToolPictures.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveDocument.h"
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveTransfers.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveWindows.h"

#include <QAction>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStatusBar>

namespace {

// The commands that decide about the editing modes themselves.
const char* const modeCommands[] = {"freehandCommand", "lineCommand",          "curveCommand",
                                    "zoomInCommand",   "librarySelectCommand", "stopCommand"};

// The buttons' pictures, drawn here rather than kept as image files; those the desktop
// programs share come from ToolPictures.
QIcon toolPicture(const std::string& name) {
    // A picture that ToolPictures holds wins; only a null icon from it falls through to the
    // drawing below.
    const QIcon shared = numora::ToolPictures::shared(name);
    if (!shared.isNull()) return shared;
    // A name that matches no branch below yields this 16x16 pixmap still transparent, so the icon
    // is blank but not null.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Ink draws strokes and arrows; the green shade draws waveform traces.
    const QColor ink(20, 40, 120), wave(0, 140, 60);
    p.setPen(QPen(Qt::black, 1));
    // Draws one sine cycle from x=1 to x=15 around the middle line top+height/2. With sine(3, 10)
    // the middle is y=8, and the controls reach y=1 above and y=15 below.
    auto sine = [&](int top, int height, const QColor& colour) {
        QPainterPath path;
        path.moveTo(1, top + height / 2.0);
        path.cubicTo(5, top - 2.0, 6, top - 2.0, 8, top + height / 2.0);
        path.cubicTo(10, top + height + 2.0, 11, top + height + 2.0, 15, top + height / 2.0);
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // Draws a curved arrow in the box from (3,4) to (13,13). Qt counts angles in sixteenths of a
    // degree, counterclockwise from three o'clock. The left arc starts at 30° and spans 150°, and
    // its head sits at x=3; the right one starts at 0° and puts its head at x=13, both at y=8.
    auto arrow = [&](bool left) {
        p.setPen(QPen(ink, 2));
        p.drawArc(3, 4, 10, 9, left ? 30 * 16 : 0, 150 * 16);
        const int x = left ? 3 : 13;
        p.drawLine(x, 8, x + (left ? -2 : 2), 5);
        p.drawLine(x, 8, x + (left ? 3 : -3), 6);
    };
    // Names are matched exactly, and one branch at most draws on the pixmap.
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
        // The dots mark where the curve crosses its middle line, y=3+10/2=8, at both ends and at
        // the centre.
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
        // Bar heights come from (x*7)%11+1 on a base at y=14. For x=2,5,8,11,14 they are
        // 4,3,2,1,11, so the tops fall at y=10,11,12,13,3.
        for (int x = 2; x <= 14; x += 3) p.drawLine(x, 14, x, 14 - (x * 7) % 11 - 1);
    } else if (name == "DownLoad" || name == "UpLoad") {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 9, 14, 6);
        p.setPen(QPen(ink, 2));
        p.drawLine(8, 1, 8, 8);
        // DownLoad puts the head at y=8 with its barbs rising to y=5, so it points down into the
        // tray; UpLoad puts it at y=1 with barbs at y=4, so it points up.
        const int tip = name == "DownLoad" ? 8 : 1, dir = name == "DownLoad" ? -3 : 3;
        p.drawLine(8, tip, 5, tip + dir);
        p.drawLine(8, tip, 11, tip + dir);
    } else if (name == "StopButton") {
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(Qt::white);
        // The pen is turned off so that the white square gets no black outline.
        p.setPen(Qt::NoPen);
        p.drawRect(5, 5, 6, 6);
    }
    return QIcon(pm);
}

}  // namespace

// The order of steps matters: the menus must exist before all() is registered with the frame,
// before action(...) looks up the marks, and before the tool bar refers to commands by name.
WaveActions::WaveActions(QMainWindow* frame, const Work& work) : CommandActions(frame) {
    WaveAppView* app = work.app;
    WaveDocument* doc = work.document;
    using F = WaveDocument;
    WaveWindows* windows = work.windows;
    WaveDrawing* draw = work.drawing;
    using D = WaveDrawing;
    WaveTransfers* io = work.transfers;
    WaveTransforms* dsp = work.transforms;
    using T = WaveTransforms;
    using V = WaveAppView;
    using E = WaveEditView;
    // A default-constructed Row, used in the tables below as a separator.
    const Row separator;

    // Only the first command to claim a key is given it.
    addMenu(fileMenu, "&File",
            {
                {"newCommand", "&New", "New waveform file", noKey, false, runs(doc, &F::newDocument)},
                {"openCommand", "&Open...", "Open existing waveform file", noKey, false, runs(doc, &F::openDocument)},
                {"saveCommand", "&Save", "Save all waveforms", noKey, false, runs(doc, &F::saveDocument)},
                {"saveAsCommand", "Save &As...", "Save all waveforms under different name", noKey, false,
                 runs(doc, &F::saveDocumentAs)},
                separator,
                {"loadCommand", "&Load...", "Load additional waveforms (*.mat or *.wav files)", noKey, false,
                 runs(doc, &F::loadFile)},
                {"scriptCommand", "&Command...", "Execute script command", noKey, false, runs(doc, &F::commandText)},
                separator,
                // The close waits while a command runs.
                {"exitCommand", "E&xit", "Exit/terminate program", noKey, false, runs(app, &QWidget::close)},
            });
    // Every Edit row goes through the drawing's editCommand, passing the view member it should
    // call.
    addMenu(editMenu, "&Edit",
            {
                {"undoCommand", "&Undo\tCtrl+Z", "Undo last change", Qt::CTRL | Qt::Key_Z, false,
                 runs(draw, &D::editCommand, &E::undo)},
                {"redoCommand", "&Redo\tCtrl+A", "Redo last undo", Qt::CTRL | Qt::Key_A, false,
                 runs(draw, &D::editCommand, &E::redo)},
                separator,
                {"cutCommand", "&Cut\tCtrl+X", "Cut selection to clipboard", Qt::CTRL | Qt::Key_X, false,
                 runs(draw, &D::editCommand, &E::cut)},
                {"copyCommand", "C&opy\tCtrl+C", "Copy selection to clipboard", Qt::CTRL | Qt::Key_C, false,
                 runs(draw, &D::editCommand, &E::copy)},
                {"pasteCommand", "&Paste\tCtrl+V", "Paste from clipboard", Qt::CTRL | Qt::Key_V, false,
                 runs(draw, &D::editCommand, &E::paste)},
                {"deleteCommand", "&Delete\tDel", "Delete selection", QKeyCombination(Qt::Key_Delete), false,
                 runs(draw, &D::editCommand, &E::deleteSelection)},
                separator,
                // Ctrl+A is Redo's: the label only names it.
                {"selectAllCommand", "&Select All\tCtrl+A", "Select all waveform points", noKey, false,
                 runs(draw, &D::editCommand, &E::selectAll)},
            });
    // The three drawing modes differ only in the number passed to drawCommand: 0 freehand, 1 line,
    // 2 curve. They are checkable, and the command sets the mark.
    addMenu(drawMenu, "&Draw",
            {
                {"freehandCommand", "&Freehand", "Freehand drawing - right mouse to terminate", noKey, true,
                 runs(draw, &D::drawCommand, 0)},
                {"lineCommand", "&Line", "Line drawing - right mouse to terminate", noKey, true,
                 runs(draw, &D::drawCommand, 1)},
                {"curveCommand", "&Curve Fitting", "Cubic spline (smooth) drawing - right mouse to terminate", noKey,
                 true, runs(draw, &D::drawCommand, 2)},
            });
    // Create, Delete Waveform, Expression and Zoom Out each claim a key of their own.
    addMenu(
        waveformsMenu, "&Waveforms",
        {
            {"createCommand", "&Create\tCtrl+N", "Create new waveform", Qt::CTRL | Qt::Key_N, false,
             runs(doc, &F::askNewWaveform)},
            {"deleteWaveformCommand", "&Delete Waveform\tCtrl+D", "Delete active waveform", Qt::CTRL | Qt::Key_D, false,
             runs(doc, &F::deleteWaveform)},
            separator,
            {"viewCommand", "&View...", "Select waveform to view", noKey, false, runs(doc, &F::viewVariable)},
            {"expressionCommand", "&Expression...\tCtrl+E", "Enter/Edit waveform expression", Qt::CTRL | Qt::Key_E,
             false, runs(draw, &D::editExpression)},
            separator,
            // Ctrl+Z is Undo's: the label only names it.
            {"zoomInCommand", "Zoom &In\tCtrl+Z", "Zoom in", noKey, true, runs(draw, &D::zoomInMode)},
            {"zoomOutCommand", "Zoom &Out\tCtrl+O", "Zoom out", Qt::CTRL | Qt::Key_O, false, runs(draw, &D::zoomOut)},
        });
    // Qt shows the text after a tab in the menu's key column. The four transform items therefore
    // read as one "Frequency" heading, with their parts lined up in that column. The bool picks
    // real over imaginary and amplitude over phase.
    addMenu(dspMenu, "D&SP",
            {
                {"timeCommand", "&Time", "Show waveform in the time domain", noKey, false, runs(dsp, &T::showTimeView)},
                separator,
                {"realPartCommand", "Frequency\tReal Part", "Show waveform real part in the frequency/transform domain",
                 noKey, false, runs(dsp, &T::showRealImagViews, true)},
                {"imaginaryPartCommand", "\tImaginary Part",
                 "Show waveform imaginary part in the frequency/transform domain", noKey, false,
                 runs(dsp, &T::showRealImagViews, false)},
                {"amplitudeCommand", "\tAmplitude", "Show waveform amplitude in the frequency/transform domain", noKey,
                 false, runs(dsp, &T::showAmplitudePhaseViews, true)},
                {"phaseCommand", "\tPhase", "Show waveform phase in the frequency/transform domain", noKey, false,
                 runs(dsp, &T::showAmplitudePhaseViews, false)},
            });
    // Library rows all run WaveDocument members.
    addMenu(libraryMenu, "&Library",
            {
                {"librarySelectCommand", "&Select...", "Select waveform segment out of the library file", noKey, false,
                 runs(doc, &F::librarySelect)},
                {"libraryAddCommand", "&Add...", "Add the clipboard content to the library file", noKey, false,
                 runs(doc, &F::libraryAdd)},
                {"libraryDeleteCommand", "&Delete...", "Delete waveform segment from the library file", noKey, false,
                 runs(doc, &F::libraryDelete)},
            });
    // Transfers run on the active waveform through WaveTransfers.
    addMenu(ioMenu, "&I/O",
            {
                {"uploadCommand", "Exec &Upload", "Upload active waveform", noKey, false,
                 runs(io, &WaveTransfers::execUpload)},
                {"downloadCommand", "Exec &Download", "Download active waveform", noKey, false,
                 runs(io, &WaveTransfers::execDownload)},
            });
    // Setup rows open the application view's dialogs and setup files.
    addMenu(optionsMenu, "&Options",
            {
                {"setupWaveformsCommand", "Setup Waveforms...", "Misc setup dialog", noKey, false,
                 runs(app, &V::setupWaveforms)},
                {"setupUploadCommand", "Setup Upload...", "Select upload instrument", noKey, false,
                 runs(app, &V::setupUpload)},
                {"setupDownloadCommand", "Setup Download...", "Select download instrument", noKey, false,
                 runs(app, &V::setupDownload)},
                {"loadSetupCommand", "Load Setup", "Load setup", noKey, false, runs(app, &V::loadSetup)},
                {"saveSetupCommand", "Save Setup", "Save setup", noKey, false, runs(app, &V::saveSetup)},
            });
    // The bottom windows, the status line and the tool bar are checkable toggles; their marks are
    // set just after the menus are built.
    addMenu(
        windowMenu, "&Window",
        {
            {"cascadeCommand", "&Cascade", "Arrange the windows as overlapping tiles", noKey, false,
             runs(windows, &WaveWindows::cascade)},
            {"tileCommand", "&Tile", "Arrange the windows as nonoverlapping tiles", noKey, false,
             runs(windows, &WaveWindows::tile)},
            separator,
            {"statusWindowCommand", "&Status Window", "Show status window", noKey, true,
             runs(app, &V::toggleStatusWindow)},
            {"clipboardWindowCommand", "&Clipboard Window", "Show clipboard window", noKey, true,
             runs(app, &V::toggleClipboardWindow)},
            {"zoomWindowCommand", "&Zoom Window", "Show zoom window", noKey, true, runs(app, &V::toggleZoomWindow)},
            {"debugWindowCommand", "&Debug Window", "Show debug/output window", noKey, true,
             runs(app, &V::toggleDebugWindow)},
            separator,
            {"statusLineCommand", "Status line", "Show/Hide Status Line", noKey, true, runs(app, &V::toggleStatusLine)},
            {"toolBarCommand", "Tool bar", "Show/Hide Tools", noKey, true, runs(app, &V::toggleToolBar)},
        });
    // Help rows run members of the application view.
    addMenu(helpMenu, "&Help",
            {
                {"aboutCommand", "&About...", "Display program information and copyright", noKey, false,
                 runs(app, &V::about)},
                {"memoryCommand", "&Memory", "Display system memory", noKey, false, runs(app, &V::memory)},
            });
    // The keys work from every window of the frame.
    for (QAction* action : all()) frame->addAction(action);

    // The tool bar's own actions: the label is the button's tip.
    for (const Row& r : {
             Row{"toolSaveCommand", "Save all waveforms", "Save all waveforms", noKey, false,
                 runs(doc, &F::saveDocument)},
             Row{"dspToolCommand", "Show waveform amplitude in the frequency/transform domain",
                 "Show waveform amplitude in the frequency/transform domain", noKey, true,
                 runs(dsp, &T::showTimeOrAmplitude)},
             Row{"stopCommand", "Abort program execution", "Abort program execution", noKey, true, runs(app, &V::stop)},
         })
        add(r);
    // The Window menu's marks: the bottom windows, the status line and the tool bar show.
    for (const char* mark :
         {"statusWindowCommand", "clipboardWindowCommand", "zoomWindowCommand", "statusLineCommand", "toolBarCommand"})
        action(mark)->setChecked(true);
    // Undo starts greyed; it changes only when apply sees canUndo.
    action("undoCommand")->setEnabled(false);

    // A spacer only leaves a gap; only the one before the transfers shows.
    addToolBar(
        {
            {"SpacerButton", nullptr},        {"OpenButton", "openCommand"}, {"SaveButton", "toolSaveCommand"},
            {"SpacerButton", nullptr},        {"UndoButton", "undoCommand"}, {"RedoButton", "redoCommand"},
            {"SpacerButton", nullptr},        {"CutButton", "cutCommand"},   {"CopyButton", "copyCommand"},
            {"PasteButton", "pasteCommand"},  {"SpacerButton", nullptr},     {"DrawFreeHand", "freehandCommand"},
            {"DrawLine", "lineCommand"},      {"DrawCubic", "curveCommand"}, {"SpacerButton", nullptr},
            {"NewWaveForm", "createCommand"}, {"ZoomIn", "zoomInCommand"},   {"ZoomOut", "zoomOutCommand"},
            {"SpacerButton", nullptr},        {"DSPTime", "dspToolCommand"}, {"SpacerButton", nullptr, true},
            {"DownLoad", "downloadCommand"},  {"UpLoad", "uploadCommand"},   {"StopButton", "stopCommand"},
        },
        toolPicture);

    // The status line: the message, then three panes as wide as 14 pixels a character of
    // "100%", "Mode" and "Zoom"; they start empty.
    QStatusBar* bar = frame->statusBar();
    // Each pane is 14*4 = 56 pixels wide and is parented to the status bar. Index 0 is the
    // leftmost of the permanent widgets added here.
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(bar);
        panes_[i]->setFixedWidth(14 * 4);
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(panes_[i]);
    }
    // A menu highlights no greyed item, so it shows no help text for one: the D&SP menu
    // tells why a transform does not apply as the mouse rests on it.
    popup(dspMenu)->installEventFilter(this);
}

// Gives the DSP menu help text for items that are greyed.
bool WaveActions::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse moves over the DSP popup are handled; every other event goes straight to the base
    // class.
    if (event->type() == QEvent::MouseMove && watched == popup(dspMenu)) {
        // Finds the item under the pointer, if there is one.
        const QAction* a = popup(dspMenu)->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Sent as the tips of enabled items are, so the frame gives its own text back after it.
        if (a != nullptr && !a->isEnabled() && !a->isSeparator() && !a->statusTip().isEmpty()) {
            // The reason comes from the item's own help text, which apply sets to notPowerOfTwo
            // while transforms do not apply.
            QStatusTipEvent tip(a->statusTip());
            QCoreApplication::sendEvent(frame(), &tip);
            reasonShown_ = true;
        } else if (reasonShown_) {
            // An enabled item shows its own text as it is highlighted.
            QStatusTipEvent tip{QString()};
            // The text is cleared once, when the pointer leaves a greyed item, so moves between
            // enabled items do not keep wiping their own tips.
            QCoreApplication::sendEvent(frame(), &tip);
            reasonShown_ = false;
        }
    }
    // Events are never consumed here: the result is whatever the base filter returns.
    return CommandActions::eventFilter(watched, event);
}

// Scans the six names in modeCommands for an exact, case-sensitive match; any other name, the
// empty one included, gives false.
bool WaveActions::keepsMode(const QString& command) {
    for (const char* name : modeCommands)
        if (command == QLatin1String(name)) return true;
    return false;
}

// For example, an undoLabel of "Cut" gives the help text "Undo Cut".
void WaveActions::setUndoTexts(const QString& undoLabel, const QString& redoLabel) {
    setTip("undoCommand", QStringLiteral("Undo %1").arg(undoLabel));
    setTip("redoCommand", QStringLiteral("Redo %1").arg(redoLabel));
}

// Most commands go through rule, which greys them while a command runs. Commands set directly
// (Exit, Cascade, Tile, Stop) ignore running, and commands apply does not name keep the state they
// have.
void WaveActions::apply(const State& s) {
    const bool free = !s.running;
    // Short names: a is an active waveform window, w is its waveform, and n is that some waveform
    // window is shown.
    const bool a = s.active, w = s.waveform, n = s.shown;
    auto rule = [&](const char* c, bool enabled) { set(c, free && enabled); };

    for (const char* c : {"newCommand", "openCommand", "saveCommand", "saveAsCommand", "loadCommand", "scriptCommand"})
        rule(c, true);
    set("exitCommand", true);

    rule("undoCommand", s.canUndo);
    rule("redoCommand", s.canRedo);
    // Selection commands need an active window that is shown and holds its waveform.
    for (const char* c : {"cutCommand", "copyCommand", "deleteCommand", "selectAllCommand"}) rule(c, a && w && n);
    // Paste needs only an active window and samples on the clipboard, not a waveform already in
    // that window.
    rule("pasteCommand", a && s.clipboard);

    // The menu asks for an active window, the buttons for its waveform: one with the other.
    for (const char* c : {"freehandCommand", "lineCommand", "curveCommand"}) rule(c, a && w && n);

    rule("createCommand", true);
    rule("viewCommand", true);
    rule("deleteWaveformCommand", a && n);
    // Expression also needs the State flag that says the entry applies to the active window.
    rule("expressionCommand", a && n && s.expression);
    rule("zoomInCommand", a && n);
    // Zoom Out needs the active waveform to be zoomed in, not that a window is shown.
    rule("zoomOutCommand", a && s.zoomedIn);

    rule("timeCommand", a && n);
    // For example, an active time window of 1000 samples gives transformable false. All four items
    // grey out and their help text becomes notPowerOfTwo, and eventFilter shows that text. When
    // they apply, rowStatus gives each row's own text back.
    const bool transforms = a && n && w && s.transformable;
    for (const char* c : {"realPartCommand", "imaginaryPartCommand", "amplitudeCommand", "phaseCommand"}) {
        rule(c, transforms);
        setTip(c, transforms ? rowStatus(c) : QString::fromLatin1(notPowerOfTwo));
    }

    // Library selection needs a shown active window, while Add and Delete only need that no
    // command runs.
    rule("librarySelectCommand", a && n);
    rule("libraryAddCommand", true);
    rule("libraryDeleteCommand", true);
    rule("uploadCommand", a && n);
    rule("downloadCommand", a && n);
    for (const char* c : {"setupWaveformsCommand", "setupUploadCommand", "setupDownloadCommand", "loadSetupCommand",
                          "saveSetupCommand"})
        rule(c, true);

    // Arranging and showing windows, the help and Exit stay while a command runs.
    set("cascadeCommand", n);
    set("tileCommand", n);

    // The tool bar's Save, unlike the menu's, also needs a shown waveform.
    rule("toolSaveCommand", w && n);
    // The DSP button ignores the active and shown flags; it only needs transformable and that no
    // command runs.
    rule("dspToolCommand", s.transformable);
    // Pressed in a time window, where it shows the amplitude; else it goes back to time.
    check("dspToolCommand", s.timeView);
    // The tip names what pressing the button would show next: the amplitude from a time window,
    // the time view from any other.
    setTip("dspToolCommand", s.timeView ? rowStatus("amplitudeCommand") : rowStatus("timeCommand"));
    set("stopCommand", s.abortable);
    check("stopCommand", s.abortable);
}
