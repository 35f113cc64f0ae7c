// A session manager for one client, enough of the X session management
// protocol (XSMP) to log a program out as a desktop does, driven line by line:
//
//   kromlo_session_manager
//     prints the address to give the program in SESSION_MANAGER, then
//     "registered" once a client has registered; then reads commands:
//       save   asks the client to save its data and its state for a
//              logout (shutdown, no interaction) and prints "saved" when
//              it has
//       die    tells the client to end and prints "closed" when it has gone
//
// Connections are taken from any local client without authentication: the
// test's own home holds no ICE authority file.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Plays the session manager's side of XSMP for one client, reporting on stdout and taking commands
// from stdin. The loop in main polls the listeners until one connection is accepted, then that
// connection, and stdin as well once the client has registered. IceProcessMessages runs the
// callbacks that NewClient installs. They answer the client at once and leave word for the loop in
// these three flags, which it checks after each round of input to decide what to print and when to
// stop.
bool registered = false;
bool saveDone = false;
bool closed = false;

Bool AcceptAnyHost(char*) {
    return True;
}

// Flushes after each line because stdout is fully buffered on a pipe, where a waiting reader would
// otherwise see nothing.
void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The generated id is heap memory that is freed here. When none could be made, a fixed id stands
// in and the free of null does nothing.
Status RegisterClient(SmsConn conn, SmPointer, char*) {
    char* id = SmsGenerateClientID(conn);
    const Status status = SmsRegisterClientReply(conn, id ? id : const_cast<char*>("kromlo-test"));
    std::free(id);
    registered = true;
    return status;
}

void InteractRequest(SmsConn conn, SmPointer, int) {
    SmsInteract(conn);
}

void InteractDone(SmsConn, SmPointer, Bool) {}

// Grants a save the client asked for itself. The requested save type is ignored and is always
// local, while shutdown, interact and fast are passed back as they came.
void SaveYourselfRequest(SmsConn conn, SmPointer, int, Bool shutdown, int interact, Bool fast,
                         Bool) {
    SmsSaveYourself(conn, SmSaveLocal, shutdown, interact, fast);
}

void Phase2Request(SmsConn conn, SmPointer) {
    SmsSaveYourselfPhase2(conn);
}

// Also runs for saves the client requested, so the flag alone does not mean that a "save" command
// was answered.
void SaveYourselfDone(SmsConn conn, SmPointer, Bool) {
    saveDone = true;
    SmsSaveComplete(conn);
}

// The ICE connection has to be fetched before SmsCleanUp, which frees conn. With shutdown
// negotiation off, IceCloseConnection does not ask the other side for consent first.
void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    closed = true;
}

// The callback owns the properties and their array. Nothing is stored, which is why GetProperties
// reports none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

// Set when the client opens the XSMP protocol, which is later than the accept that sets conn in
// main.
SmsConn client = nullptr;

Status NewClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
    client = conn;
    // Clears the manager_data pointers too, so each callback gets a null SmPointer and works
    // through the globals.
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = RegisterClient;
    cb->interact_request.callback = InteractRequest;
    cb->interact_done.callback = InteractDone;
    cb->save_yourself_request.callback = SaveYourselfRequest;
    cb->save_yourself_phase2_request.callback = Phase2Request;
    cb->save_yourself_done.callback = SaveYourselfDone;
    cb->close_connection.callback = CloseConnection;
    cb->set_properties.callback = SetProperties;
    cb->delete_properties.callback = DeleteProperties;
    cb->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

} // namespace

int main() {
    char error[256] = "";
    if (!SmsInitialize("kromlo-test", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // SmsInitialize was given the same procedure for the XSMP setup; the listeners need it
    // separately for the ICE connection setup.
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], AcceptAnyHost);
    char* address = IceComposeNetworkIdList(count, listeners);
    Say(address);
    std::free(address);

    IceConn conn = nullptr;
    bool stdinOpen = true;
    bool wasRegistered = false;
    bool waitingForSave = false;
    bool waitingForClose = false;
    while (!(waitingForClose && closed)) {
        std::vector<pollfd> fds;
        if (!conn) {
            for (int i = 0; i < count; ++i)
                fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        } else if (!closed) {
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        }
        // Commands stay unread until registration, so client is set before any of them uses it.
        if (stdinOpen && registered)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        // The limit applies to each wait, not to the whole run.
        if (fds.empty() || ::poll(fds.data(), fds.size(), 30000) <= 0)
            return 2; // nothing more can happen, or nothing did for 30 s
        for (const pollfd& p : fds) {
            // A hang-up counts as input so that the read below can find the end of the stream.
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            if (p.fd == STDIN_FILENO) {
                char line[64];
                if (!std::fgets(line, sizeof line, stdin)) {
                    stdinOpen = false;
                } else if (std::strncmp(line, "save", 4) == 0) {
                    // Drops a completion left over from a save the client requested, which would
                    // otherwise print "saved" too early.
                    saveDone = false;
                    waitingForSave = true;
                    SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleNone, False);
                } else if (std::strncmp(line, "die", 3) == 0) {
                    waitingForClose = true;
                    SmsDie(client);
                }
                IceFlush(SmsGetIceConnection(client));
            } else if (!conn) {
                for (int i = 0; i < count; ++i) {
                    if (p.fd != IceGetListenConnectionNumber(listeners[i]))
                        continue;
                    IceAcceptStatus status;
                    conn = IceAcceptConnection(listeners[i], &status);
                    if (!conn)
                        return 3;
                }
            } else if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError) {
                closed = true;
            }
        }
        if (registered && !wasRegistered) {
            wasRegistered = true;
            Say("registered");
        }
        if (waitingForSave && saveDone) {
            waitingForSave = false;
            Say("saved");
        }
    }
    Say("closed");
    return 0;
}
