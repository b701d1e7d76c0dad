// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/udisksclient.h"

#include "platform/blockdevice.h"
#include "platform/interrupt.h"
#include "platform/linux/handeddescriptor.h"
#include "platform/linux/serviceerrors.h"
#include "platform/serviceerror.h"

#include <cerrno>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <mutex>
#include <set>

namespace platform {

namespace {

constexpr char kService[] = "org.freedesktop.UDisks2";
constexpr char kServiceRoot[] = "/org/freedesktop/UDisks2";
constexpr char kBlockInterface[] = "org.freedesktop.UDisks2.Block";
constexpr char kFilesystemInterface[] = "org.freedesktop.UDisks2.Filesystem";
// How often a wait looks at the interrupt and the time limit.
constexpr guint kPollMilliseconds = 100;

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object) {
            g_object_unref(object);
        }
    }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct VariantUnref {
    void operator()(GVariant* variant) const {
        if (variant) {
            g_variant_unref(variant);
        }
    }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* error) const {
        if (error) {
            g_error_free(error);
        }
    }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// What a failed request means: the bus's and the service's answers by their
// names, the client's own failures by their kind.
int ErrorOf(const GError* error, bool mayAsk) {
    if (!error) {
        return EIO;
    }
    if (gchar* remote = g_dbus_error_get_remote_error(error)) {
        const std::string name(remote);
        g_free(remote);
        ErrorPtr stripped(g_error_copy(error));
        g_dbus_error_strip_remote_error(stripped.get());
        return ServiceErrorFromReply(name, stripped->message, mayAsk);
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return kServiceCancelled;
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return kServiceTimedOut;
    }
    // The connection failed or was lost.
    return kServiceBusUnreachable;
}

GVariant* AuthorisationOptions(bool mayAsk, int flags) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "auth.no_user_interaction", g_variant_new_boolean(!mayAsk));
    if (flags != 0) {
        g_variant_builder_add(&options, "{sv}", "flags", g_variant_new_int32(flags));
    }
    return g_variant_builder_end(&options);
}

struct FoundBlock {
    std::string path;
    bool filesystem = false; // the object carries a file system
};

} // namespace

// The connection and the requests waiting now.
struct UDisksClient::State {
    std::mutex mutex;
    ObjectPtr<GDBusConnection> connection; // guarded by mutex
    std::set<GCancellable*> waiting;       // guarded by mutex

    int Connect(ObjectPtr<GDBusConnection>& connected);
    // One method call on the service. `parameters` may be floating; it is
    // consumed.
    int Call(const std::string& path, const char* interface, const char* method, GVariant* parameters,
             const GVariantType* replyType, bool mayAsk, VariantPtr& reply, ObjectPtr<GUnixFDList>* fds);
    // The service's object of the block device `number`.
    int FindBlock(dev_t number, FoundBlock& found);
};

namespace {

// One asynchronous request, answered on a main context of its own that is the
// calling thread's default while the object lives, and registered among the
// waiting ones so that CancelWaits reaches it. Start the request with
// Cancellable, Done and Data, then Wait.
class Request {
public:
    Request(std::mutex& mutex, std::set<GCancellable*>& waiting, std::chrono::seconds limit)
        : m_mutex(mutex), m_waiting(waiting), m_limit(limit), m_context(g_main_context_new()),
          m_cancellable(g_cancellable_new()) {
        g_main_context_push_thread_default(m_context);
        std::lock_guard lock(m_mutex);
        m_waiting.insert(m_cancellable);
    }
    ~Request() {
        {
            std::lock_guard lock(m_mutex);
            m_waiting.erase(m_cancellable);
        }
        if (m_result) {
            g_object_unref(m_result);
        }
        g_object_unref(m_cancellable);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    GCancellable* Cancellable() const { return m_cancellable; }
    static void Done(GObject*, GAsyncResult* result, gpointer self) {
        static_cast<Request*>(self)->m_result = G_ASYNC_RESULT(g_object_ref(result));
    }
    gpointer Data() { return this; }

    // Waits until the request has ended: 0 when it ended on its own (Result
    // holds how), kServiceCancelled or kServiceTimedOut when the wait was ended
    // early. Either way the request is over when this returns, so nothing it
    // started is left behind.
    int Wait() {
        const gint64 deadline =
            g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(m_limit).count();
        bool timedOut = false;
        while (!m_result) {
            if (!g_cancellable_is_cancelled(m_cancellable)) {
                if (InterruptPending()) {
                    g_cancellable_cancel(m_cancellable);
                } else if (g_get_monotonic_time() >= deadline) {
                    timedOut = true;
                    g_cancellable_cancel(m_cancellable);
                }
            }
            GSource* tick = g_timeout_source_new(kPollMilliseconds);
            g_source_set_callback(
                tick, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(tick, m_context);
            g_main_context_iteration(m_context, TRUE);
            g_source_destroy(tick);
            g_source_unref(tick);
        }
        if (timedOut) {
            return kServiceTimedOut;
        }
        // Cancelled, perhaps after the answer came: it is not used.
        return g_cancellable_is_cancelled(m_cancellable) ? kServiceCancelled : 0;
    }
    GAsyncResult* Result() const { return m_result; }

private:
    std::mutex& m_mutex;
    std::set<GCancellable*>& m_waiting;
    std::chrono::seconds m_limit;
    GMainContext* m_context;
    GCancellable* m_cancellable;
    GAsyncResult* m_result = nullptr;
};

} // namespace

UDisksClient::UDisksClient() : m_state(std::make_unique<State>()) {}

UDisksClient::~UDisksClient() = default;

void UDisksClient::CancelWaits() {
    std::lock_guard lock(m_state->mutex);
    for (GCancellable* cancellable : m_state->waiting) {
        g_cancellable_cancel(cancellable);
    }
}

// The private connection to the system bus, made on first use and again after
// it was lost. A private one: the bus going away must not end the program, as
// it would end one holding the process's shared connection.
int UDisksClient::State::Connect(ObjectPtr<GDBusConnection>& connected) {
    {
        std::lock_guard lock(mutex);
        if (connection && !g_dbus_connection_is_closed(connection.get())) {
            connected.reset(G_DBUS_CONNECTION(g_object_ref(connection.get())));
            return 0;
        }
    }
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
        g_error_free(error);
        return kServiceBusUnreachable;
    }
    Request request(mutex, waiting, kQuietLimit);
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, request.Cancellable(), &Request::Done, request.Data());
    g_free(address);
    const int waited = request.Wait();
    if (waited == kServiceCancelled) {
        return waited;
    }
    GDBusConnection* made = g_dbus_connection_new_for_address_finish(request.Result(), &error);
    if (waited != 0 || !made) {
        // A bus that does not answer in time counts as one that cannot be reached.
        if (made) {
            g_object_unref(made);
        }
        if (error) {
            g_error_free(error);
        }
        return kServiceBusUnreachable;
    }
    g_dbus_connection_set_exit_on_close(made, FALSE);
    std::lock_guard lock(mutex);
    connection.reset(G_DBUS_CONNECTION(g_object_ref(made)));
    connected.reset(made);
    return 0;
}

int UDisksClient::State::Call(const std::string& path, const char* interface, const char* method,
                              GVariant* parameters, const GVariantType* replyType, bool mayAsk,
                              VariantPtr& reply, ObjectPtr<GUnixFDList>* fds) {
    VariantPtr owned(parameters ? g_variant_ref_sink(parameters) : nullptr);
    ObjectPtr<GDBusConnection> connected;
    if (int error = Connect(connected); error != 0) {
        return error;
    }
    Request request(mutex, waiting, mayAsk ? kAskingLimit : kQuietLimit);
    // The wait's own limit applies; the bus library's would end a slow typist.
    g_dbus_connection_call_with_unix_fd_list(
        connected.get(), kService, path.c_str(), interface, method, owned.get(), replyType,
        mayAsk ? G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION : G_DBUS_CALL_FLAGS_NONE, G_MAXINT,
        nullptr, request.Cancellable(), &Request::Done, request.Data());
    if (int error = request.Wait(); error != 0) {
        // The request's result, and a descriptor it may carry, go with it.
        return error;
    }
    GError* error = nullptr;
    GUnixFDList* list = nullptr;
    GVariant* answer =
        g_dbus_connection_call_with_unix_fd_list_finish(connected.get(), &list, request.Result(), &error);
    ObjectPtr<GUnixFDList> ownedList(list);
    if (!answer) {
        ErrorPtr failure(error);
        return ErrorOf(failure.get(), mayAsk);
    }
    reply.reset(answer);
    if (fds) {
        *fds = std::move(ownedList);
    }
    return 0;
}

int UDisksClient::State::FindBlock(dev_t number, FoundBlock& found) {
    VariantPtr reply;
    if (int error = Call(kServiceRoot, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                         G_VARIANT_TYPE("(a{oa{sa{sv}}})"), false, reply, nullptr);
        error != 0) {
        return error;
    }
    VariantPtr objects(g_variant_get_child_value(reply.get(), 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, objects.get());
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        VariantPtr ownedInterfaces(interfaces);
        VariantPtr block(g_variant_lookup_value(interfaces, kBlockInterface, G_VARIANT_TYPE_VARDICT));
        guint64 deviceNumber = 0;
        if (block && g_variant_lookup(block.get(), "DeviceNumber", "t", &deviceNumber) &&
            deviceNumber == static_cast<guint64>(number)) {
            found.path = path;
            VariantPtr filesystem(g_variant_lookup_value(interfaces, kFilesystemInterface, nullptr));
            found.filesystem = filesystem != nullptr;
            return 0;
        }
    }
    return kServiceUnknownDevice;
}

int UDisksClient::OpenDevice(dev_t number, unsigned access, int flags, UniqueFd& fd) {
    fd.Reset();
    State& s = *m_state;
    const bool mayAsk = (access & kDeviceMayAsk) != 0;
    FoundBlock block;
    if (int error = s.FindBlock(number, block); error != 0) {
        return error;
    }
    const bool reads = (access & kDeviceRead) != 0;
    const bool writes = (access & kDeviceWrite) != 0;
    const char* mode = reads && writes ? "rw" : writes ? "w" : "r";
    VariantPtr reply;
    ObjectPtr<GUnixFDList> list;
    if (int error = s.Call(block.path, kBlockInterface, "OpenDevice",
                           g_variant_new("(s@a{sv})", mode, AuthorisationOptions(mayAsk, flags)),
                           G_VARIANT_TYPE("(h)"), mayAsk, reply, &list);
        error != 0) {
        return error;
    }
    gint32 index = -1;
    g_variant_get(reply.get(), "(h)", &index);
    if (!list || index < 0 || index >= g_unix_fd_list_get_length(list.get())) {
        return kServiceWrongDevice;
    }
    GError* error = nullptr;
    // A duplicate of ours; the list closes its own copy when it goes.
    UniqueFd handed(g_unix_fd_list_get(list.get(), index, &error));
    if (!handed.Valid()) {
        g_error_free(error);
        return kServiceWrongDevice;
    }
    if (int wrong = CheckHandedDescriptor(handed.Get(), number, access); wrong != 0) {
        return wrong;
    }
    fd = std::move(handed);
    return 0;
}

int UDisksClient::Unmount(dev_t number) {
    State& s = *m_state;
    FoundBlock block;
    if (int error = s.FindBlock(number, block); error != 0) {
        return error;
    }
    if (!block.filesystem) {
        // The service sees no file system there: the system's own refusal stands.
        return EPERM;
    }
    VariantPtr reply;
    return s.Call(block.path, kFilesystemInterface, "Unmount",
                  g_variant_new("(@a{sv})", AuthorisationOptions(true, 0)), G_VARIANT_TYPE("()"), true, reply,
                  nullptr);
}

int UDisksClient::Rescan(dev_t number) {
    State& s = *m_state;
    FoundBlock block;
    if (int error = s.FindBlock(number, block); error != 0) {
        return error;
    }
    VariantPtr reply;
    return s.Call(block.path, kBlockInterface, "Rescan",
                  g_variant_new("(@a{sv})", AuthorisationOptions(true, 0)), G_VARIANT_TYPE("()"), true, reply,
                  nullptr);
}

} // namespace platform
