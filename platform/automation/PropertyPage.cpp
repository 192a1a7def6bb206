/*
 * Only the base constructor and destructor; pages supply caption, setControl and apply.
 */
#include "platform/automation/PropertyPage.h"

namespace numora {

PropertyPage::PropertyPage(QWidget* parent) : QWidget(parent) {}

PropertyPage::~PropertyPage() = default;

}  // namespace numora
