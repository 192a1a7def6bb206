/*
 * Puts the metafile format in front of the formats the QMimeData base holds. The picture's bytes
 * are built only when that format is actually asked for.
 */
#include "engine/graphics/PictureMimeData.h"

#include <new>

bool PictureMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == QLatin1String(wmfMime) || QMimeData::hasFormat(mimeType);
}

QStringList PictureMimeData::formats() const {
    QStringList list = QMimeData::formats();
    list.prepend(QLatin1String(wmfMime));
    return list;
}

QVariant PictureMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != QLatin1String(wmfMime)) return QMimeData::retrieveData(mimeType, type);
    try {
        // The bytes are copied into a fresh QByteArray on each request. A failed allocation
        // answers an empty QVariant instead of throwing.
        return QByteArray(reinterpret_cast<const char*>(picture_.data()), static_cast<qsizetype>(picture_.size()));
    } catch (const std::bad_alloc&) {
        return QVariant();
    }
}
