/*
 * Routes clipboard reads and writes through a replaceable store, falling back to Qt's clipboard.
 * Bytes cross as Latin-1, one character per byte.
 */
#include "platform/views/VClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace numora {

namespace {

VClipboard::Store& store() {
    static VClipboard::Store s;
    return s;
}

bool setDesktop(const VClipboard::Formats& formats) {
    QClipboard* board = QGuiApplication::clipboard();
    if (board == nullptr) return false;
    // setMimeData hands this object to the clipboard.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) {
        // "text/plain" goes through setText so other programs see it as text; every other format
        // is stored as raw bytes under its own MIME name.
        if (format == VClipboard::text)
            data->setText(QString::fromLatin1(bytes.data(), int(bytes.size())));
        else
            data->setData(QString::fromLatin1(format.c_str()), QByteArray(bytes.data(), int(bytes.size())));
    }
    board->setMimeData(data);
    return true;
}

std::optional<std::string> getDesktop(const std::string& format) {
    QClipboard* board = QGuiApplication::clipboard();
    const QMimeData* data = board != nullptr ? board->mimeData() : nullptr;
    // There is no clipboard, or it holds no data.
    if (data == nullptr) return std::nullopt;
    if (format == VClipboard::text) {
        if (!data->hasText()) return std::nullopt;
        return data->text().toLatin1().toStdString();
    }
    const QString name = QString::fromLatin1(format.c_str());
    // A format that is not present answers nothing rather than an empty string.
    if (!data->hasFormat(name)) return std::nullopt;
    return data->data(name).toStdString();
}

}  // namespace

// Each function of the store is checked on its own, so a store that sets only set still reads from
// the desktop's clipboard.
bool VClipboard::set(const Formats& formats) { return store().set ? store().set(formats) : setDesktop(formats); }

std::optional<std::string> VClipboard::get(const std::string& format) {
    return store().get ? store().get(format) : getDesktop(format);
}

void VClipboard::setStore(Store s) { store() = std::move(s); }

}  // namespace numora
