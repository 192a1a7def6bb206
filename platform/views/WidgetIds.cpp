#include "platform/views/WidgetIds.h"

#include <QObject>
#include <QWidget>

#include "platform/system/WindowRegistry.h"

namespace numora {

int32_t WidgetIds::idOf(QWidget* widget) {
    if (widget == nullptr) return 0;
    int32_t id = WindowRegistry::idOf(widget);
    if (id != 0) return id;
    id = WindowRegistry::add(widget, kind);
    // destroyed fires from QObject's destructor, while the pointer is still unique.
    QObject::connect(widget, &QObject::destroyed, [id] { WindowRegistry::remove(id); });
    return id;
}

QWidget* WidgetIds::widget(int32_t id) { return static_cast<QWidget*>(WindowRegistry::find(id, kind)); }

}  // namespace numora
