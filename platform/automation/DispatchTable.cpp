/*
 * Looks up members by id or by case-blind name, keeping events apart from properties and methods,
 * so one id may name a member in each.
 */
#include "platform/automation/DispatchTable.h"

#include <utility>

namespace numora {

DispatchTable::DispatchTable(Library library, std::vector<Member> members)
    : library_(std::move(library)), members_(std::move(members)) {}

const DispatchTable::Member* DispatchTable::member(int id) const { return find(false, id, {}, false); }

const DispatchTable::Member* DispatchTable::member(QStringView name) const { return find(false, 0, name, true); }

const DispatchTable::Member* DispatchTable::event(int id) const { return find(true, id, {}, false); }

const DispatchTable::Member* DispatchTable::event(QStringView name) const { return find(true, 0, name, true); }

// Scans in table order and answers the first match, so a duplicate id or name hides the later
// entries; byName decides whether the id or the name is compared.
const DispatchTable::Member* DispatchTable::find(bool events, int id, QStringView name, bool byName) const {
    for (const Member& m : members_) {
        if ((m.kind == Kind::Event) != events) continue;
        if (byName ? name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0 : m.id == id) return &m;
    }
    return nullptr;
}

}  // namespace numora
