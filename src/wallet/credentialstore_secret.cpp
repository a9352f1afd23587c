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

// The Secret Service replaces only an item with the very same attributes, so an item of the
// same target under another user name would survive a write and could answer later reads.
bool removeOtherUsers(const QByteArray &target, const QByteArray &user, GCancellable *cancellable)
{
    GError *error = nullptr;
    GList *items = secret_password_search_sync(credentialSchema(), SECRET_SEARCH_ALL, cancellable, &error,
                                               "target", target.constData(), nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    bool removed = true;
    for (GList *it = items; it; it = it->next) {
        GHashTable *attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
        const auto *itemUser = static_cast<const gchar *>(g_hash_table_lookup(attributes, "user"));
        if (g_strcmp0(itemUser, user.constData()) != 0)
            removed = SECRET_IS_ITEM(it->data) && secret_item_delete_sync(SECRET_ITEM(it->data), cancellable, nullptr)
                && removed;
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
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
