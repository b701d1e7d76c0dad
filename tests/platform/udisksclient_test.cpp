// SPDX-License-Identifier: GPL-3.0-or-later
// The disk service client against a disk service played on a private bus: what
// it asks, how it takes the answers (a descriptor of the wrong device, the
// refusals), and that a cancelled wait drops the late answer with the
// descriptor in it. The parts without a bus: the descriptor check and the
// reading of the service's error texts.
#include "platform/blockdevice.h"
#include "platform/linux/handeddescriptor.h"
#include "platform/linux/serviceerrors.h"
#include "platform/linux/udisksclient.h"
#include "platform/serviceerror.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Declares only the methods the played service answers; Serve registers the interfaces by index 0,
// 1 and 2, so their order here matters.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.UDisks2.Block">
    <method name="OpenDevice">
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/>
    </method>
    <method name="Rescan"><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.UDisks2.Filesystem">
    <method name="Unmount"><arg type="a{sv}" direction="in"/></method>
  </interface>
</node>)";

// The one object that carries a device number; both the Block and Filesystem interfaces are
// registered on it.
constexpr const char* kBlockPath = "/org/freedesktop/UDisks2/block_devices/played";

// What the played service does with the next requests.
struct Behaviour {
    dev_t number = 0;                   // the device number its one block object carries
    bool filesystem = true;             // whether that object carries a file system
    std::string handedPath;             // OpenDevice hands this file, opened for reading
    int handedFd = -1;                  // or this descriptor, when not -1
    std::string errorName;              // when not empty, every request except the listing fails so
    std::string errorMessage;           //
    std::chrono::milliseconds delay{0}; // the answer to OpenDevice comes this much later
};

// Answers OpenDevice with a descriptor: a copy of fd when it is 0 or more, otherwise path opened
// for reading.
Behaviour Handing(dev_t number, const std::string& path, int fd = -1) {
    Behaviour behaviour;
    behaviour.number = number;
    behaviour.handedPath = path;
    behaviour.handedFd = fd;
    return behaviour;
}

// Every request except the listing fails with errorName and the message "refused".
Behaviour Refusing(dev_t number, const std::string& errorName) {
    Behaviour behaviour;
    behaviour.number = number;
    behaviour.errorName = errorName;
    behaviour.errorMessage = "refused";
    return behaviour;
}

// UDisks2 as far as the client uses it. Records the options of the last request.
class FakeDiskService {
public:
    // m_thread starts Serve at once, and the constructor blocks until Serve has registered the
    // objects and asked for the name, so the client never asks too early.
    FakeDiskService(const std::string& address, Behaviour behaviour)
        : m_behaviour(std::move(behaviour)), m_thread([this, address] { Serve(address); }) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }
    // Quitting the loop returns Serve from g_main_loop_run, so it closes its connection; join
    // waits for that teardown.
    ~FakeDiskService() {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }
    // The method name plus its printed parameters, written by the service thread, hence the lock.
    std::string LastCall() {
        std::lock_guard lock(m_mutex);
        return m_lastCall;
    }
    // Waits until the answer to a delayed request has gone out.
    bool WaitAnswered(std::chrono::milliseconds limit) {
        // m_answered is set by AnswerOpen on the service thread, and the predicate guards against
        // spurious wakeups.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_answered; });
    }

private:
    // Carries the service and the unanswered invocation to the timeout callback; the source's
    // destroy function deletes it.
    struct Delayed {
        FakeDiskService* self;
        GDBusMethodInvocation* invocation;
    };

    void AnswerOpen(GDBusMethodInvocation* invocation) {
        // The given descriptor is duplicated so the caller keeps its own copy.
        int fd = m_behaviour.handedFd >= 0 ? ::dup(m_behaviour.handedFd)
                                           : ::open(m_behaviour.handedPath.c_str(), O_RDONLY | O_CLOEXEC);
        GUnixFDList* list = g_unix_fd_list_new();
        // The reply's "h" value is this index into the descriptor list, not the descriptor number.
        const gint index = g_unix_fd_list_append(list, fd, nullptr);
        ::close(fd); // the list holds its own copy
        // The GDBus return call consumes the invocation, so it is answered exactly once here.
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                                list);
        g_object_unref(list);
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock before notifying, so WaitAnswered cannot miss it.
            m_answered = true;
        }
        m_changed.notify_all();
    }

    // One handler for all three interfaces, telling requests apart only by method name.
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeDiskService*>(data);
        const std::string name(method);
        // The listing is answered even when errorName is set, so the client can find the device
        // before being refused.
        if (name == "GetManagedObjects") {
            g_dbus_method_invocation_return_value(invocation, self->Objects());
            return;
        }
        {
            // The printed parameters are what the tests search for substrings such as "'r'" or
            // "'flags': <N>".
            gchar* text = g_variant_print(parameters, FALSE);
            std::lock_guard lock(self->m_mutex);
            self->m_lastCall = name + " " + text;
            g_free(text);
        }
        if (!self->m_behaviour.errorName.empty()) {
            g_dbus_method_invocation_return_dbus_error(invocation, self->m_behaviour.errorName.c_str(),
                                                       self->m_behaviour.errorMessage.c_str());
        } else if (name != "OpenDevice") {
            // Unmount and Rescan return nothing; a null value gives an empty reply.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (self->m_behaviour.delay.count() == 0) {
            self->AnswerOpen(invocation);
        } else {
            // On the service's own context, which its thread runs.
            GSource* later = g_timeout_source_new(static_cast<guint>(self->m_behaviour.delay.count()));
            g_source_set_callback(
                later,
                [](gpointer pending) -> gboolean {
                    auto* delayed = static_cast<Delayed*>(pending);
                    delayed->self->AnswerOpen(delayed->invocation);
                    return G_SOURCE_REMOVE;
                },
                new Delayed{self, invocation},
                [](gpointer pending) { delete static_cast<Delayed*>(pending); });
            // The thread-default context here is the one Serve pushed, so the callback runs on the
            // service thread.
            g_source_attach(later, g_main_context_get_thread_default());
            // Once attached, the context keeps its own reference, so this one can go.
            g_source_unref(later);
        }
    }

    // Builds the GetManagedObjects reply: a drive object with no interfaces, then the block object
    // with its DeviceNumber and, when filesystem is set, an empty Filesystem interface.
    GVariant* Objects() const {
        GVariantBuilder interfaces;
        g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
        GVariantBuilder block;
        g_variant_builder_init(&block, G_VARIANT_TYPE_VARDICT);
        // The client is expected to find the device by matching the requested number against this
        // value.
        g_variant_builder_add(&block, "{sv}", "DeviceNumber",
                              g_variant_new_uint64(static_cast<guint64>(m_behaviour.number)));
        g_variant_builder_add(&interfaces, "{s@a{sv}}", "org.freedesktop.UDisks2.Block",
                              g_variant_builder_end(&block));
        if (m_behaviour.filesystem) {
            g_variant_builder_add(&interfaces, "{s@a{sv}}", "org.freedesktop.UDisks2.Filesystem",
                                  g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
        }
        GVariantBuilder objects;
        g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
        // An object without a block device comes first, as the service's drives do.
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", "/org/freedesktop/UDisks2/drives/played",
                              g_variant_new_array(G_VARIANT_TYPE("{sa{sv}}"), nullptr, 0));
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", kBlockPath, g_variant_builder_end(&interfaces));
        // Wrapped in a tuple because a method reply is a list of out arguments.
        return g_variant_new("(@a{oa{sa{sv}}})", g_variant_builder_end(&objects));
    }

    // Runs on m_thread with its own main context pushed as thread default, so the connection's
    // handlers and the delayed answers are all dispatched here.
    void Serve(const std::string& address) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        // Connects to the private bus as an ordinary bus client; a failure is not checked.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        const GDBusInterfaceVTable table{OnCall, nullptr, nullptr, {}};
        // The ObjectManager goes at the root path, and Block and Filesystem at kBlockPath, all
        // answered by OnCall with this service as user data.
        g_dbus_connection_register_object(bus, "/org/freedesktop/UDisks2", node->interfaces[0], &table, this,
                                          nullptr, nullptr);
        g_dbus_connection_register_object(bus, kBlockPath, node->interfaces[1], &table, this, nullptr,
                                          nullptr);
        g_dbus_connection_register_object(bus, kBlockPath, node->interfaces[2], &table, this, nullptr,
                                          nullptr);
        // Takes the well-known name the client addresses; only the reply's reference is released.
        GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.UDisks2", 4u),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (owned) {
            g_variant_unref(owned);
        }
        {
            std::lock_guard lock(m_mutex);
            // Set only after the name request has been answered, so the constructor returns with
            // the service reachable.
            m_ready = true;
        }
        m_changed.notify_all();
        g_main_loop_run(m_loop);
        // Teardown after the loop ends; the context is popped before its last reference goes.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(node);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    Behaviour m_behaviour;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_answered = false;
    std::string m_lastCall;
    GMainLoop* m_loop = nullptr;
    // Declared last because members start in declaration order: every other field exists before
    // the thread runs Serve.
    std::thread m_thread;
};

// A block device node this process may open for reading, or empty.
std::string SomeBlockDevice(dev_t& number) {
    // Candidates are tried in order; O_NONBLOCK keeps the open from waiting on the device, and the
    // first node that opens and is a block device wins.
    for (const char* path : {"/dev/loop0", "/dev/loop1", "/dev/sda", "/dev/vda", "/dev/nvme0n1"}) {
        struct stat st {};
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const bool block = ::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode);
        ::close(fd);
        if (block) {
            number = st.st_rdev;
            return path;
        }
    }
    // Empty means none was found; number is then left as the caller set it.
    return {};
}

// Each test gets a private bus, and DBUS_SYSTEM_BUS_ADDRESS points at it so the client's system
// bus connection reaches the played service; TearDown puts the old value back.
class UDisksClientTest : public testing::Test {
protected:
    void SetUp() override {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_address = g_test_dbus_get_bus_address(m_bus);
        const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        m_previous = previous ? previous : "";
        // Unset and empty are told apart so TearDown can unset the variable again rather than
        // leave it empty.
        m_hadPrevious = previous != nullptr;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadPrevious) {
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_previous.c_str(), 1);
        } else {
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }

    GTestDBus* m_bus = nullptr;
    std::string m_address;
    std::string m_previous;
    bool m_hadPrevious = false;
};

TEST_F(UDisksClientTest, OpensTheDeviceAskedForByItsNumber) {
    dev_t number = 0;
    const std::string device = SomeBlockDevice(number);
    if (device.empty()) {
        GTEST_SKIP() << "no block device this user may open for reading";
    }
    FakeDiskService service(m_address, Handing(number, device));
    platform::UDisksClient client;
    platform::UniqueFd fd;
    // O_EXCL goes in as the extra open flags and is expected to show up in the request's 'flags'
    // option.
    ASSERT_EQ(client.OpenDevice(number, platform::kDeviceRead | platform::kDeviceMayAsk, O_EXCL, fd), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd.Get(), &st), 0);
    EXPECT_EQ(st.st_rdev, number);
    // Read-only, the password may be asked for, and the extra open flags go along.
    const std::string call = service.LastCall();
    // 'r' is the read-only mode argument of OpenDevice.
    EXPECT_NE(call.find("'r'"), std::string::npos) << call;
    EXPECT_NE(call.find("'auth.no_user_interaction': <false>"), std::string::npos) << call;
    EXPECT_NE(call.find("'flags': <" + std::to_string(O_EXCL) + ">"), std::string::npos) << call;

    // Listing must never make anyone be asked.
    ASSERT_EQ(client.OpenDevice(number, platform::kDeviceRead, 0, fd), 0);
    // Without kDeviceMayAsk the request is expected to forbid user interaction.
    EXPECT_NE(service.LastCall().find("'auth.no_user_interaction': <true>"), std::string::npos)
        << service.LastCall();
}

TEST_F(UDisksClientTest, ADescriptorOfAnotherDeviceIsRefused) {
    // The object claims a device number, but what comes back is /dev/null (a
    // character device) or a plain file.
    char file[] = "/tmp/udisksclient-XXXXXX";
    // Unlinking right away leaves an open plain file with no name for the service to hand out.
    const int plain = ::mkstemp(file);
    ASSERT_GE(plain, 0);
    ::unlink(file);
    struct Case {
        const char* what;
        Behaviour behaviour;
    } cases[] = {
        {"character device", Handing(makedev(7, 0), "/dev/null")},
        {"plain file", Handing(makedev(7, 0), "", plain)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own service on the same bus, and its destructor stops it before the
        // next case asks for the name again.
        FakeDiskService service(m_address, c.behaviour);
        platform::UDisksClient client;
        platform::UniqueFd fd;
        EXPECT_EQ(client.OpenDevice(c.behaviour.number, platform::kDeviceRead, 0, fd),
                  platform::kServiceWrongDevice);
        EXPECT_FALSE(fd.Valid());
    }
    ::close(plain);
}

TEST_F(UDisksClientTest, RefusalsAreToldApart) {
    const dev_t number = makedev(8, 16);
    struct Case {
        const char* name;
        bool mayAsk;
        int expected;
    } cases[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", true, platform::kServiceRefused},
        // A password would do: with nobody to ask for it, or when not to ask.
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", true, platform::kServiceNoAgent},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", false, platform::kServiceNeedsAuthorisation},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", true, platform::kServiceCancelled},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", true, EBUSY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.mayAsk ? " asking" : " quiet"));
        FakeDiskService service(m_address, Refusing(number, c.name));
        platform::UDisksClient client;
        platform::UniqueFd fd;
        // kDeviceMayAsk alone decides how NotAuthorizedCanObtain is reported: kServiceNoAgent when
        // asking is allowed, kServiceNeedsAuthorisation when it is not.
        const unsigned access = platform::kDeviceRead | (c.mayAsk ? platform::kDeviceMayAsk : 0u);
        EXPECT_EQ(client.OpenDevice(number, access, 0, fd), c.expected);
        EXPECT_FALSE(fd.Valid());
    }
    // Unmount and Rescan go to the device's object and take the same answers.
    FakeDiskService service(m_address, Refusing(number, "org.freedesktop.UDisks2.Error.NotAuthorized"));
    platform::UDisksClient client;
    // The same refusal name gives the same code as for OpenDevice.
    EXPECT_EQ(client.Unmount(number), platform::kServiceRefused);
    EXPECT_NE(service.LastCall().find("Unmount"), std::string::npos);
    EXPECT_EQ(client.Rescan(number), platform::kServiceRefused);
    EXPECT_NE(service.LastCall().find("Rescan"), std::string::npos);
    // A device the service does not know.
    EXPECT_EQ(client.Rescan(makedev(8, 32)), platform::kServiceUnknownDevice);
}

// The bus is up but nobody owns the service name, which gives kServiceMissing; an address with no
// bus behind it gives kServiceBusUnreachable.
TEST_F(UDisksClientTest, WithoutServiceOrBusTheAnswerComesAtOnce) {
    platform::UDisksClient client;
    platform::UniqueFd fd;
    EXPECT_EQ(client.OpenDevice(makedev(8, 0), platform::kDeviceRead | platform::kDeviceMayAsk, 0, fd),
              platform::kServiceMissing);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    platform::UDisksClient unreachable;
    EXPECT_EQ(unreachable.OpenDevice(makedev(8, 0), platform::kDeviceRead | platform::kDeviceMayAsk, 0, fd),
              platform::kServiceBusUnreachable);
}

TEST_F(UDisksClientTest, AnAnswerAfterTheCancelIsDroppedWithItsDescriptor) {
    // The service hands the read end of a pipe: once every copy of it is
    // closed, writing to the other end fails with EPIPE.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Ignored so the probing write returns EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const dev_t number = makedev(8, 48);
    {
        Behaviour late = Handing(number, "", ends[0]);
        // The answer comes after 1500 ms and the cancel after 300 ms, so the 1200 ms bound below
        // tells the two apart with margin.
        late.delay = 1500ms;
        FakeDiskService service(m_address, late);
        ::close(ends[0]);
        platform::UDisksClient client;
        // CancelWaits is called from another thread while OpenDevice is still blocked waiting.
        std::thread canceller([&client] {
            std::this_thread::sleep_for(300ms);
            client.CancelWaits();
        });
        platform::UniqueFd fd;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.OpenDevice(number, platform::kDeviceRead | platform::kDeviceMayAsk, 0, fd),
                  platform::kServiceCancelled);
        canceller.join();
        // The wait ended with the cancel, not with the answer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
        EXPECT_FALSE(fd.Valid());
        // Waits up to 5 s for the late answer to have gone out before probing whether its
        // descriptor was dropped.
        ASSERT_TRUE(service.WaitAnswered(5s));
        // The client keeps its connection: the late answer reaches it and must be let go.
        bool closed = false;
        // Probes every 100 ms, up to 50 times; EPIPE means no read end of the pipe is open
        // anywhere any more.
        for (int attempt = 0; attempt < 50 && !closed; ++attempt) {
            std::this_thread::sleep_for(100ms);
            const char byte = 0;
            closed = ::write(ends[1], &byte, 1) < 0 && errno == EPIPE;
        }
        EXPECT_TRUE(closed) << "the descriptor of the late answer is still open";
    }
    ::close(ends[1]);
}

TEST(HandedDescriptorTest, OnlyTheBlockDeviceAskedForOpenForTheAccessAskedForPasses) {
    dev_t number = 0;
    const std::string device = SomeBlockDevice(number);
    if (device.empty()) {
        GTEST_SKIP() << "no block device this user may open for reading";
    }
    const int readOnly = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
    const int character = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(character, 0);
    // The character device's own number, so only the kind of device differs from what is asked
    // for.
    struct stat null {};
    ASSERT_EQ(::fstat(character, &null), 0);
    struct Case {
        const char* what;
        int fd;
        dev_t number;
        unsigned access;
        int expected;
    } cases[] = {
        {"the device, read", readOnly, number, platform::kDeviceRead, 0},
        {"the device, but write asked", readOnly, number, platform::kDeviceRead | platform::kDeviceWrite,
         platform::kServiceWrongDevice},
        {"another device number", readOnly, makedev(major(number), minor(number) + 1), platform::kDeviceRead,
         platform::kServiceWrongDevice},
        // Same number as a character device: still not a block device.
        {"a character device", character, null.st_rdev, platform::kDeviceRead, platform::kServiceWrongDevice},
        {"a closed descriptor", 1000, number, platform::kDeviceRead, platform::kServiceWrongDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only an open block device with the asked number, opened with at least the asked access,
        // gives 0; every other case gives kServiceWrongDevice.
        EXPECT_EQ(platform::CheckHandedDescriptor(c.fd, c.number, c.access), c.expected);
    }
    ::close(readOnly);
    ::close(character);
}

// The text after the colon, with a trailing newline or full stop dropped, must match an English
// system error text; a translation or no colon gives EIO.
TEST(ServiceErrorsTest, TheSystemErrorAtTheEndOfTheServiceTextIsFound) {
    struct Case {
        const char* message;
        int expected;
    } cases[] = {
        {"Error opening /dev/sdb: Device or resource busy", EBUSY},
        {"Error rescanning: No such file or directory\n", ENOENT},
        {"Error opening /dev/sdb: Permission denied.", EACCES},
        // Something else after the colon, or no colon: a plain I/O failure.
        {"Error opening /dev/sdb: Gerät oder Ressource belegt", EIO},
        {"Something failed", EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(platform::ErrnoFromServiceMessage(c.message), c.expected);
        // Errors without a name of their own are read from the text.
        EXPECT_EQ(platform::ServiceErrorFromReply("org.freedesktop.UDisks2.Error.Failed", c.message, true),
                  c.expected);
    }
    // The bus's own answers name the trouble.
    EXPECT_EQ(platform::ServiceErrorFromReply("org.freedesktop.DBus.Error.ServiceUnknown", "", true),
              platform::kServiceMissing);
    EXPECT_EQ(platform::ServiceErrorFromReply("org.freedesktop.DBus.Error.AccessDenied", "", true),
              platform::kServiceRefused);
}

} // namespace
