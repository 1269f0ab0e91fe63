/*
 * Flips the do-not-disturb state of the desktop that is running, by whichever of three mechanisms
 * that desktop has. The desktop is looked up again at each toggle and one helper takes over. The
 * GNOME helper reads and writes a setting directly, while the Xfce and Plasma helpers send D-Bus
 * calls whose handlers finish the work after toggle() has returned. GNOME and Xfce hold the state
 * themselves, so it is read before it is inverted; on Plasma the state is the cookie kept here, so
 * an inhibition held by another program is not noticed.
 */
#include "platform/linux/donotdisturbswitch_linux.h"

#include "platform/linux/desktopbuscall_linux.h"

#include <QDBusVariant>
#include <QStringList>

// GLib names a member "signals", which Qt makes a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

constexpr int kCallTimeoutMs = 10000;

const char* const kGnomeSchema = "org.gnome.desktop.notifications";
const char* const kGnomeBannersKey = "show-banners";

const QString kXfconfService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfChannel = QStringLiteral("xfce4-notifyd");
const QString kXfconfProperty = QStringLiteral("/do-not-disturb");

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The cookie of the inhibition this program holds on Plasma; 0 while it holds none. Plasma drops it by itself when
// the program ends.
uint plasmaInhibition = 0;

void toggleGnome()
{
    // The schema is looked up before a settings object is made, because GLib aborts the whole
    // program when settings are created for a schema that is not installed. TRUE extends the
    // search to the parent sources, such as the system-wide directories.
    GSettingsSchema* schema
        = g_settings_schema_source_lookup(g_settings_schema_source_get_default(), kGnomeSchema, TRUE);
    if (!schema) {
        qCWarning(lcTouchBar) << "Do not disturb cannot be switched: the GNOME notification settings" << kGnomeSchema
                              << "are not installed";
        return;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    // Do not disturb is on while the banners are hidden.
    const bool wasOn = !g_settings_get_boolean(settings, kGnomeBannersKey);
    // The key has the opposite sense to do not disturb, so the old state is also the new value of
    // the key. With banners shown (true), wasOn is false and false is written, which hides them;
    // the next call reads false and writes true.
    g_settings_set_boolean(settings, kGnomeBannersKey, wasOn);
    // The settings backend writes in the background; waiting for it (g_settings_sync) would hold the caller.
    g_object_unref(settings);
    // The lookup returned a reference of its own, which is released separately from the settings
    // object.
    g_settings_schema_unref(schema);
    qCInfo(lcTouchBar) << "Do not disturb switched" << (wasOn ? "off" : "on");
}

// Builds the part that reading and writing share. The channel and the property must stay the first
// two arguments, since setXfce() appends the value as the third.
QDBusMessage xfconfCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfService, method);
    call << kXfconfChannel << kXfconfProperty;
    return call;
}

void setXfce(bool on)
{
    QDBusMessage call = xfconfCall(QStringLiteral("SetProperty"));
    // The wrapper makes the argument travel as a D-Bus variant; a bare bool would be sent with
    // type "b" and not fit the method's signature.
    call << QVariant::fromValue(QDBusVariant(on));
    DesktopBusCall::send(
        QDBusConnection::sessionBus(), call, kCallTimeoutMs,
        [on](const QDBusMessage&) { qCInfo(lcTouchBar) << "Do not disturb switched" << (on ? "on" : "off"); },
        [](const QDBusError& error) {
            qCWarning(lcTouchBar).noquote() << "Do not disturb cannot be switched: Xfce's settings service refused:"
                                            << DesktopBusCall::describe(error);
        });
}

// Needs two calls in a row: the present value is asked for first, and the reply handler sends its
// inverse. The log line about the outcome therefore comes from setXfce(), not from here.
void toggleXfce()
{
    DesktopBusCall::send(
        QDBusConnection::sessionBus(), xfconfCall(QStringLiteral("GetProperty")), kCallTimeoutMs,
        [](const QDBusMessage& reply) {
            // The value arrives wrapped in a variant. A reply without arguments converts to false,
            // which counts as off and so switches do not disturb on.
            setXfce(!reply.arguments().value(0).value<QDBusVariant>().variant().toBool());
        },
        [](const QDBusError& error) {
            // The notification daemon writes the property only once it has been switched; until then it is off.
            if (error.name() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
                setXfce(true);
                return;
            }
            qCWarning(lcTouchBar).noquote() << "Do not disturb cannot be switched: Xfce's settings service"
                                            << kXfconfService << "does not answer:" << DesktopBusCall::describe(error);
        });
}

// A nonzero cookie means that this program's inhibition is in force, so the call releases it; with
// zero a new one is requested.
void togglePlasma()
{
    QDBusMessage call;
    if (plasmaInhibition != 0) {
        call = QDBusMessage::createMethodCall(
            kNotificationsService, kNotificationsPath, kNotificationsService, QStringLiteral("UnInhibit"));
        call << plasmaInhibition;
        // Cleared when the release is sent, not when it is answered, so the next toggle takes the
        // Inhibit branch even if the reply is still on its way. The cookie has already been copied
        // into the message.
        plasmaInhibition = 0;
        DesktopBusCall::send(
            QDBusConnection::sessionBus(), call, kCallTimeoutMs,
            [](const QDBusMessage&) { qCInfo(lcTouchBar) << "Do not disturb switched off"; },
            [](const QDBusError& error) {
                qCWarning(lcTouchBar).noquote()
                    << "Do not disturb cannot be switched off:" << DesktopBusCall::describe(error);
            });
        return;
    }
    call = QDBusMessage::createMethodCall(
        kNotificationsService, kNotificationsPath, kNotificationsService, QStringLiteral("Inhibit"));
    call << QStringLiteral("vantor") << QStringLiteral("Do not disturb") << QVariantMap();
    DesktopBusCall::send(
        QDBusConnection::sessionBus(), call, kCallTimeoutMs,
        [](const QDBusMessage& reply) {
            // The cookie is needed later to release this inhibition. An empty reply converts to 0,
            // which the next toggle reads as holding none.
            plasmaInhibition = reply.arguments().value(0).toUInt();
            qCInfo(lcTouchBar) << "Do not disturb switched on";
        },
        [](const QDBusError& error) {
            qCWarning(lcTouchBar).noquote()
                << "Do not disturb cannot be switched on: the notification service" << kNotificationsService
                << "does not answer:" << DesktopBusCall::describe(error);
        });
}

} // namespace

// The variable holds a colon-separated list, and the first entry that matches decides.
// "ubuntu:GNOME" gives Gnome: the first entry matches nothing and the second does. Case is
// ignored, and an unset or empty variable gives None.
DoNotDisturbSwitch::Desktop DoNotDisturbSwitch::runningDesktop()
{
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return Desktop::Gnome;
        if (name.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0)
            return Desktop::Xfce;
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return Desktop::Plasma;
    }
    return Desktop::None;
}

void DoNotDisturbSwitch::toggle()
{
    switch (runningDesktop()) {
    case Desktop::Gnome:
        toggleGnome();
        return;
    case Desktop::Xfce:
        toggleXfce();
        return;
    case Desktop::Plasma:
        togglePlasma();
        return;
    // Leaves the switch for the log line below it. There is no default label, so compilers can
    // point out an enumerator that is added later without a case.
    case Desktop::None:
        break;
    }
    qCInfo(lcTouchBar) << "doNotDisturbMode is not available on this desktop: it is switched only on GNOME, Xfce and"
                       << "Plasma (XDG_CURRENT_DESKTOP names none of them)";
}
