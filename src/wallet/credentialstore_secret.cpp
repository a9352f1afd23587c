// Credential store backend on the freedesktop Secret Service. glib's headers come before any Qt
// header: their "signals" struct member clashes with Qt's macro of that name.
#include <libsecret/secret.h>

#include "wallet/credentialstore.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const SecretSchema *credentialSchema()
{
    static const SecretSchema schema = {
        "org.roadcore.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// A store that never answers must not freeze the caller (the GUI thread, usually): the
// cancellable of every call made under a Deadline is cancelled when the time is up.
class Deadline
{
public:
    Deadline()
        : m_cancellable(g_cancellable_new())
        , m_watchdog([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable);
        })
    {
    }

    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_one();
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }

    GCancellable *cancellable() const { return m_cancellable; }

private:
    GCancellable *m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_watchdog;
};

// Reads the user name of the item at path.
bool readItemUser(GDBusConnection *bus, const gchar *service, const gchar *path, GCancellable *cancellable,
                  QByteArray *user)
{
    GVariant *reply = g_dbus_connection_call_sync(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
    if (!reply)
        return false;
    GVariant *attributes = nullptr;
    g_variant_get(reply, "(v)", &attributes);
    const gchar *name = nullptr;
    const bool found = g_variant_is_of_type(attributes, G_VARIANT_TYPE("a{ss}"))
        && g_variant_lookup(attributes, "user", "&s", &name);
    if (found)
        *user = QByteArray(name);
    g_variant_unref(attributes);
    g_variant_unref(reply);
    return found;
}

bool deleteItem(GDBusConnection *bus, const gchar *service, const gchar *path, GCancellable *cancellable)
{
    GVariant *reply = g_dbus_connection_call_sync(bus, service, path, "org.freedesktop.Secret.Item", "Delete", nullptr,
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
    if (!reply)
        return false;
    const gchar *prompt = nullptr;
    g_variant_get(reply, "(&o)", &prompt);
    // A prompt would mean a locked keyring asking the user; the item is still there then.
    const bool deleted = g_strcmp0(prompt, "/") == 0;
    g_variant_unref(reply);
    return deleted;
}

// The Secret Service replaces only an item with the very same attributes, so an item of the
// same target under another user name would survive a write and could answer later reads.
// Plain D-Bus calls rather than libsecret's item objects, whose proxies, made inside its
// short-lived main loops, leave their signal subscriptions behind.
bool removeOtherUsers(const QByteArray &target, const QByteArray &user, GCancellable *cancellable)
{
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, nullptr);
    if (!service)
        return false;
    GDBusConnection *bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(service));
    const gchar *name = g_dbus_proxy_get_name(G_DBUS_PROXY(service));
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", credentialSchema()->name);
    g_variant_builder_add(&attributes, "{ss}", "target", target.constData());
    GVariant *reply = g_dbus_connection_call_sync(bus, name, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                                  "SearchItems", g_variant_new("(a{ss})", &attributes),
                                                  G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                                                  nullptr);
    bool removed = reply != nullptr;
    if (reply) {
        GVariantIter *unlocked = nullptr;
        GVariantIter *locked = nullptr;
        g_variant_get(reply, "(aoao)", &unlocked, &locked);
        for (GVariantIter *paths : {unlocked, locked}) {
            const gchar *path = nullptr;
            while (g_variant_iter_next(paths, "&o", &path)) {
                QByteArray itemUser;
                if (!readItemUser(bus, name, path, cancellable, &itemUser))
                    removed = false;
                else if (itemUser != user)
                    removed = deleteItem(bus, name, path, cancellable) && removed;
            }
            g_variant_iter_free(paths);
        }
        g_variant_unref(reply);
    }
    g_object_unref(service);
    return removed;
}

} // namespace

namespace CredentialStore {

bool read(const QString &target, Credential *credential)
{
    Deadline deadline;
    GError *error = nullptr;
    SecretValue *value = secret_password_lookup_binary_sync(credentialSchema(), deadline.cancellable(), &error,
                                                            "target", target.toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!value)
        return false;
    gsize size = 0;
    credential->bytes = secret_value_get(value, &size);
    credential->size = int(size);
    credential->handle = value;
    return true;
}

void release(Credential *credential)
{
    if (credential->handle)
        secret_value_unref(credential->handle);
    *credential = Credential();
}

bool write(const QString &target, const QString &userName, const QByteArray &bytes)
{
    Deadline deadline;
    const QByteArray targetUtf8 = target.toUtf8();
    const QByteArray userUtf8 = userName.toUtf8();
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), "application/octet-stream");
    GError *error = nullptr;
    // The default collection is the user's login keyring, which persists on this machine.
    const bool stored = secret_password_store_binary_sync(credentialSchema(), SECRET_COLLECTION_DEFAULT,
                                                          targetUtf8.constData(), value, deadline.cancellable(),
                                                          &error, "target", targetUtf8.constData(), "user",
                                                          userUtf8.constData(), nullptr);
    secret_value_unref(value);
    if (error)
        g_error_free(error);
    return stored && removeOtherUsers(targetUtf8, userUtf8, deadline.cancellable());
}

} // namespace CredentialStore
