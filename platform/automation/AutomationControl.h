#pragma once
// AutomationControl - the base of every control. A control is a QWidget whose
// methods are Q_INVOKABLE, whose properties are Q_PROPERTY and whose events are
// signals; Dispatch calls them by name or id through the meta-object and the
// control's DispatchTable. Errors a member raises (raiseError) are kept for the
// dispatcher, which hands them to the caller as the call's result: nothing is
// thrown. The base also holds the container's site, the modified flag, and the
// property exchange that saves and loads the properties the table marks.

#include <QVariantMap>
#include <QWidget>

#include "platform/automation/DispatchError.h"
#include "platform/automation/DispatchTable.h"

namespace numora {

class ControlSite;

class AutomationControl : public QWidget {
    Q_OBJECT

public:
    explicit AutomationControl(QWidget* parent = nullptr);
    ~AutomationControl() override;

    virtual const DispatchTable& dispatchTable() const = 0;
    // ProgIDs of the control's property pages.
    virtual QStringList propertyPages() const;

    // The container's site (null: none; the site must outlive the control or be reset).
    void setClientSite(ControlSite* site);
    ControlSite* clientSite() const { return site_; }
    // Ambient properties: the site's, or a running container's without a site.
    bool ambientUserMode() const;
    QColor ambientForeColor() const;

    // Errors of the member running now: the first one raised is kept until taken.
    void raiseError(const DispatchError& error);
    DispatchError takeError();

    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // The property exchange: every property of the table that has a default, with the
    // exchange version under versionKey. Loading an empty map sets the defaults (a new
    // control); values missing from the map take their defaults too. While loading,
    // loadingProperties() is true, so setters store without the checks and notices of
    // a change made by the container.
    static constexpr const char* versionKey = "_version";
    QVariantMap saveProperties() const;
    void loadProperties(const QVariantMap& stored);
    bool loadingProperties() const { return loading_; }

signals:
    // A property changed (its id): the container may refresh what shows it.
    void propertyChanged(int id);

protected:
    // Called after the site changed.
    virtual void siteChanged();
    // A setter's notice: tells the container and marks the control modified.
    void notifyPropertyChanged(int id);

private:
    ControlSite* site_ = nullptr;
    DispatchError pending_;
    bool modified_ = false;
    bool loading_ = false;
};

}  // namespace numora
