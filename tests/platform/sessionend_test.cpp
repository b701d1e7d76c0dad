// SPDX-License-Identifier: GPL-3.0-or-later
// The session manager's calls, against a session manager played on a private
// bus.
#include "platform/sessionend.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only the methods the fake serves are listed. Serve relies on the document order: interfaces[0]
// is Manager and interfaces[1] is Session.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Reboot"><arg type="b" direction="in"/></method>
    <method name="PowerOff"><arg type="b" direction="in"/></method>
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="Terminate"/>
  </interface>
</node>)";

// systemd-logind as far as the stub uses it: it records the calls and refuses
// them all when told to, as polkit does when nobody may authorise them.
class FakeLogind {
public:
    // Starts the server thread and blocks until Serve has registered its objects and requested the
    // name, so a test's first request cannot reach the bus before the fake is listening.
    explicit FakeLogind(const std::string& address) : m_thread([this, address] { Serve(address); }) {
        std::unique_lock lock(m_mutex);
        m_readyChanged.wait(lock, [this] { return m_ready; });
    }
    ~FakeLogind() {
        // m_loop is set before m_ready, and the constructor waited for m_ready, so the loop exists
        // here. Quitting it makes g_main_loop_run in Serve return, and join waits until Serve has
        // closed the connection.
        g_main_loop_quit(m_loop);
        m_thread.join();
    }
    // Returns a copy under the lock, since OnCall appends from the server thread.
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // When set, OnCall answers every method with an error instead of a result.
    bool refuse = false;

private:
    // Records each call as "path method", with the single argument appended when there is exactly
    // one. Reboot(true) becomes "/org/freedesktop/login1 Reboot true", and GetSession("auto") is
    // printed as 'auto', since g_variant_print without type annotations quotes strings.
    static void OnCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* fake = static_cast<FakeLogind*>(self);
        std::string call = std::string(path) + " " + method;
        if (g_variant_n_children(parameters) == 1) {
            gchar* text = g_variant_print(g_variant_get_child_value(parameters, 0), FALSE);
            call += std::string(" ") + text;
            g_free(text);
        }
        {
            std::lock_guard lock(fake->m_mutex);
            fake->m_calls.push_back(call);
        }
        // Refusal is checked first, so GetSession is refused as well while refuse is set.
        if (fake->refuse) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                "Interactive authentication required.");
        } else if (std::string(method) == "GetSession") {
            // Answers with the same session path that Serve registers, so the Terminate that
            // LogOff sends next reaches the Session object.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(o)", "/org/freedesktop/login1/session/_32"));
        } else {
            // A null value sends an empty reply, the answer for Reboot, PowerOff and Terminate.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    void Serve(const std::string& address) {
        GMainContext* context = g_main_context_new();
        // A private context made the thread default lets the connection's method calls be
        // dispatched by this thread's loop, not by the test thread's context.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        // Authenticates as a client and registers with the message bus, so the fake can own a
        // well-known name on the test bus.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        // Only method calls are handled; the property handlers are null.
        const GDBusInterfaceVTable table{OnCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[0], &table, this,
                                          nullptr, nullptr);
        g_dbus_connection_register_object(bus, "/org/freedesktop/login1/session/_32", node->interfaces[1],
                                          &table, this, nullptr, nullptr);
        // Takes the name org.freedesktop.login1 on the test bus so the code under test can address
        // the fake by it. The reply is discarded and a failure goes unchecked.
        GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.login1", 4u),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (owned) {
            g_variant_unref(owned);
        }
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        // Wakes the constructor, which may only return once m_ready is true.
        m_readyChanged.notify_all();
        g_main_loop_run(m_loop);
        // Runs only after the destructor has quit the loop; the objects are then released roughly
        // in the reverse order they were created.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(node);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_ready = false;
    std::vector<std::string> m_calls;
    GMainLoop* m_loop = nullptr;
    // Declared last, so the mutex, condition variable, flag, call list and loop pointer are all
    // constructed before the thread the constructor starts can use them.
    std::thread m_thread;
};

class SessionEndTest : public testing::Test {
protected:
    void SetUp() override {
        // A private bus daemon per test. Its address is passed to RequestSessionEnd, so requests
        // in these tests go to the fake rather than to the machine's session manager.
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_address = g_test_dbus_get_bus_address(m_bus);
    }
    void TearDown() override {
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    GTestDBus* m_bus = nullptr;
    std::string m_address;
};

TEST_F(SessionEndTest, EachRequestReachesTheSessionManager) {
    FakeLogind logind(m_address);
    struct Case {
        platform::SessionEnd what;
        std::vector<std::string> calls;
    } cases[] = {
        {platform::SessionEnd::Restart, {"/org/freedesktop/login1 Reboot true"}},
        {platform::SessionEnd::PowerOff, {"/org/freedesktop/login1 PowerOff true"}},
        {platform::SessionEnd::LogOff,
         {"/org/freedesktop/login1 GetSession 'auto'", "/org/freedesktop/login1/session/_32 Terminate"}},
    };
    // All cases share one fake. seen counts the calls recorded so far, so each case compares only
    // the calls it added; LogOff must add two, in order.
    std::size_t seen = 0;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(platform::RequestSessionEnd(c.what, error, m_address)) << error;
        const std::vector<std::string> calls = logind.Calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end()),
                  c.calls);
        seen = calls.size();
    }
}

TEST_F(SessionEndTest, RefusalsAndAMissingManagerAreTold) {
    {
        FakeLogind logind(m_address);
        logind.refuse = true;
        std::string error;
        // The D-Bus error message the fake returns has to reach the caller through error.
        EXPECT_FALSE(platform::RequestSessionEnd(platform::SessionEnd::PowerOff, error, m_address));
        EXPECT_NE(error.find("Interactive authentication required."), std::string::npos) << error;
    }
    // Once the fake's block has ended, nobody owns the name, and the request fails with a
    // non-empty error.
    std::string error;
    EXPECT_FALSE(platform::RequestSessionEnd(platform::SessionEnd::Restart, error, m_address));
    EXPECT_FALSE(error.empty());
}

} // namespace
