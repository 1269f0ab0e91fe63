#pragma once

#include <QObject>
#include <QString>

// A library of the program that is loaded with QPluginLoader the first time something needs it, so that a start
// which never needs it maps none of the heavy libraries behind it. It lies beside the program; once loaded it stays
// to the end, since the libraries it brings keep threads and state of their own. A module that cannot be loaded is
// logged once, with the loader's reason, and not tried again until its path is set anew. Main thread only.
class ProgramModule
{
public:
    // fileName: the library's name without prefix or suffix in the program's folder ("vt_webengine"); title names
    // it in the log ("The web engine module"); loss says what the program does without it ("so no web page can be
    // shown"); entryKind what its entry object must be ("a web view factory").
    ProgramModule(const QString& fileName, const QString& title, const QString& loss, const QString& entryKind);

    // The module's entry object as an Entry (an interface declared with Q_DECLARE_INTERFACE), loaded at the first
    // call; nullptr when the module cannot be loaded or its entry is no Entry.
    template<typename Entry> Entry* entry()
    {
        return qobject_cast<Entry*>(instance([](QObject* object) { return qobject_cast<Entry*>(object) != nullptr; }));
    }
    // What the program must do just before the library is loaded, and once it is loaded before its entry object is
    // made (either may be null): the libraries a module brings may check settings of the program as they load.
    void setLoadSteps(void (*beforeLoad)(), void (*afterLoad)());
    // Why the module could not be loaded; empty while it has not failed.
    QString error() const { return m_error; }

    // The library's path without its suffix: the file name in the program's folder unless a test names another
    // before the first use.
    QString path() const;
    void setPath(const QString& path);

private:
    QObject* instance(bool (*fits)(QObject*));

    QString m_fileName;
    QString m_title;
    QString m_loss;
    QString m_entryKind;
    QString m_path;
    void (*m_beforeLoad)() = nullptr;
    void (*m_afterLoad)() = nullptr;
    bool m_tried = false;
    QObject* m_entry = nullptr;
    QString m_error;
};
