#pragma once
// DispatchTable - one control's numbered members. Qt's meta-object knows a
// control's methods, properties and signals by name; containers also reach
// them by number (member id), and the type description lists them in the
// control's own order with those numbers. One table per control class maps
// each id to the member's name and kind; properties with a default are the
// ones the property exchange keeps. Events have ids of their own (a second
// interface), so an id is looked up together with its interface.
//
// The table also names the type library the members belong to: library,
// version, help text, the class and its two interfaces, and the version of the
// property exchange.

#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

namespace numora {

class DispatchTable {
public:
    enum class Kind { Property, Method, Event };

    struct Member {
        int id;
        Kind kind;
        const char* name;
        // Kept by the property exchange with this default; invalid: not kept.
        QVariant persistedDefault = QVariant();
    };

    struct Library {
        QString name;
        QString version;
        QString help;
        QString coclass;
        QString dispatchInterface;
        QString eventInterface;
        QString exchangeVersion;
    };

    DispatchTable(Library library, std::vector<Member> members);

    const Library& library() const { return library_; }
    // Members in table order.
    const std::vector<Member>& members() const { return members_; }

    // A property or method by id or by name (names case-blind); null when none.
    const Member* member(int id) const;
    const Member* member(QStringView name) const;
    // An event by id or name; null when none.
    const Member* event(int id) const;
    const Member* event(QStringView name) const;

private:
    const Member* find(bool events, int id, QStringView name, bool byName) const;

    Library library_;
    std::vector<Member> members_;
};

}  // namespace numora
