#pragma once
// PictureMimeData - what Copy puts on the clipboard: a graph window's picture
// as a Windows metafile ("image/x-wmf") beside the window's pixels. The
// picture is held as it lies, shared with the window, not copied: a picture of
// hundreds of megabytes costs nothing more to put on the clipboard. Its bytes
// are copied out only for whoever asks for them, and an ask that finds no
// memory for the copy gets nothing rather than ending the process.

#include <QMimeData>

#include "platform/gdi/WmfPicture.h"

class PictureMimeData : public QMimeData {
public:
    static constexpr const char* wmfMime = "image/x-wmf";

    explicit PictureMimeData(numora::WmfPicture picture) : picture_(std::move(picture)) {}

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    numora::WmfPicture picture_;
};
