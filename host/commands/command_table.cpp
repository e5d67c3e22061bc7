/*
 * Holds the command language as one table and answers questions about it: which entry a typed name
 * means, and what the help says of it. commandTable() builds the table once, and the other
 * functions read it or one of its entries. findCommand() keeps an index of pointers into the
 * table, so the table must neither move nor change after it is built. The help functions take
 * their text from the same entries, in table order, so a command added to the table can be looked
 * up and is listed without further code here.
 */
#include "commands/command_table.h"

#include <QHash>

#include "commands/handlers.h"

namespace host {

namespace h = handlers;

// The table is built by the first call, which C++ makes safe when several threads arrive at once,
// and later calls return the same object. The lists such as h::sensors() and h::services() are
// fetched during that first call. They must not call commandTable() themselves, since entering a
// static's initialisation again from within is undefined.
const std::vector<CommandSpec>& commandTable() {
    using C = Command;
    // An entry starts with its name, kind, argument forms and help text, and ends with its handler
    // and the values of its placeholders. A placeholder that has values, such as SENSOR, is
    // spelled there as in the forms, so that the reader can match the two. Ranges in the forms and
    // the help are plain text that nothing here checks: when a handler's range changes, change
    // them too. Some handlers serve several names (h::pointer takes tap, press, move and release;
    // h::advance also takes settle), so a change in one reaches all of its commands.
    static const std::vector<CommandSpec> table = {
        // The vehicle: recorded as written, so that a recording plays back.
        {"reverse",
         C::Vehicle,
         {"on|off"},
         "Puts the gear lever into reverse or out of it.",
         true,
         h::reverse,
         {}},
        {"camera",
         C::Vehicle,
         {"ok|lost"},
         "The reverse camera's video signal comes or goes.",
         true,
         h::camera,
         {}},
        {"pdc",
         C::Vehicle,
         {"front|rear|all off|on|fault|N"},
         "The state of the front, rear or both parking sensor systems (N from 0 to 255).",
         true,
         h::pdc,
         {}},
        {"sensor",
         C::Vehicle,
         {"SENSOR CM|clear", "SENSOR fault|ok", "SENSOR level N|off"},
         "An obstacle CM centimetres (0 to 10000) from one sensor or none, the sensor's fault, "
         "or its raw zone level (0 to 255; off returns to the distance).",
         true,
         h::sensor,
         {{"SENSOR", h::sensors()}}},
        {"coding",
         C::Vehicle,
         {"N"},
         "The PDC coding variant of the car (0 to 7).",
         true,
         h::coding,
         {}},
        {"climate-unit",
         C::Vehicle,
         {"on|off"},
         "The climate control unit answers or falls silent.",
         true,
         h::climateUnit,
         {}},
        {"climate",
         C::Vehicle,
         {"ITEM N"},
         "One climate status value as the climate control unit reports it (0 to 255).",
         true,
         h::climate,
         {{"ITEM", h::climateItems()}}},
        {"seat",
         C::Vehicle,
         {"ITEM N"},
         "One seat heating or ventilation level (0 to 255).",
         true,
         h::seat,
         {{"ITEM", h::seatItems()}}},
        {"clamp",
         C::Vehicle,
         {"off|acc|on|crank|N"},
         "The ignition (clamp) state (N from 0 to 255).",
         true,
         h::clamp,
         {}},
        {"conn",
         C::Vehicle,
         {"WHICH disconnected|connected|fault|N"},
         "The connection state of the BSW, PDC or high PDC unit (N from -128 to 127).",
         true,
         h::conn,
         {{"WHICH", h::connections()}}},
        {"bsw-sys",
         C::Vehicle,
         {"N"},
         "The BSW system information that the plug-in polls (-128 to 127).",
         true,
         h::bswSys,
         {}},
        {"avm-view",
         C::Vehicle,
         {"N"},
         "The view the surround-view unit reports (0 to 255).",
         true,
         h::avmView,
         {}},
        {"linetool",
         C::Vehicle,
         {"N"},
         "A line tool's query of that kind (0 to 255).",
         true,
         h::lineTool,
         {}},
        {"notify",
         C::Vehicle,
         {"OPCODE [BYTE...]"},
         "A raw core RPC notification: an opcode (0 to 65535) and up to 64 payload bytes, "
         "the most the service carries.",
         true,
         h::notify,
         {}},
        {"video-notify",
         C::Vehicle,
         {"KIND STATUS"},
         "A video notification of any kind (0 to 65535) and status (0 to 255), whatever the "
         "gear is.",
         true,
         h::videoNotify,
         {}},
        {"clamp-notify",
         C::Vehicle,
         {"off|acc|on|crank|N"},
         "A clamp power notification alone: reads of the ignition still answer the vehicle's "
         "own state.",
         true,
         h::clampNotify,
         {}},
        {"common-notify",
         C::Vehicle,
         {"ID STATE"},
         "A common-settings notification of any callback id (0 to 65535) and state alone: "
         "reads of the settings still answer the vehicle's own state.",
         true,
         h::commonNotify,
         {}},
        {"read-fault",
         C::Vehicle,
         {"OPCODE error CODE [TIMES|always]", "OPCODE short LENGTH [TIMES|always]", "OPCODE off"},
         "The next read of OPCODE (or TIMES reads, or every one) answers result CODE with no "
         "bytes, or the vehicle's reply cut to LENGTH bytes; off clears it.",
         true,
         h::readFault,
         {}},
        {"service",
         C::Vehicle,
         {"SERVICE detach|back"},
         "A platform service detaches (its calls fail, its notifications are lost) or comes "
         "back with the callbacks the plug-in registered.",
         true,
         h::service,
         {{"SERVICE", h::services()}}},
        {"attach",
         C::Boot,
         {"SERVICE fail|ok"},
         "Whether a platform service lets the plug-in attach; at time 0 only.",
         true,
         h::attach,
         {{"SERVICE", h::services()}}},
        {"reply",
         C::Vehicle,
         {"OPCODE [result CODE] [length N] [BYTE...]", "reverse STATUS [result CODE]",
          "conn BSW FRONT REAR HFRONT HREAR [result CODE]", "bsw-sys N [result CODE]"},
         "Queues the answer of the plug-in's next read of OPCODE (bytes 0 to 255, result, the "
         "reply length the service reports) or of the reverse status, the connection states "
         "or the BSW system information; queued answers go first, in order.",
         true,
         h::reply,
         {}},
        {"replay",
         C::Boot,
         {""},
         "The vehicle replays a capture: it announces nothing of its own and answers only the "
         "reads that reply lines queued; at time 0 only.",
         true,
         h::replay,
         {}},
        // The window and the session.
        {"show",
         C::Host,
         {"SCREEN"},
         "Shows a screen that the display declares in its `screens` list (the built-in "
         "display's: climate, parking, camera, surround, system).",
         true,
         h::show,
         {}},
        {"tap",
         C::Host,
         {"ITEM [X Y]"},
         "Presses and releases on the item of that objectName, at its centre or at X Y in it.",
         false,
         h::pointer,
         {}},
        {"press", C::Host, {"ITEM X Y"}, "Presses on an item at X Y in it.", false, h::pointer, {}},
        {"move",
         C::Host,
         {"ITEM X Y"},
         "Moves the pressed pointer to X Y in an item.",
         false,
         h::pointer,
         {}},
        {"release",
         C::Host,
         {"ITEM X Y"},
         "Releases the pointer at X Y in an item.",
         false,
         h::pointer,
         {}},
        {"screenshot",
         C::Host,
         {"NAME [window|display]"},
         "Writes the window, or the display alone, as NAME.png into --screenshot-dir.",
         true,
         h::screenshot,
         {}},
        {"call",
         C::Host,
         {"METHOD [ARG...]"},
         "Calls a slot or invokable of the controller with ints, numbers, true|false or text; "
         "names, argument counts and types are checked before anything runs.",
         true,
         h::call,
         {}},
        {"set",
         C::Host,
         {"PROPERTY VALUE"},
         "Writes a writable controller property as QML does, through its WRITE accessor.",
         true,
         h::set,
         {}},
        {"dump", C::Host, {""}, "Prints the --dump-state JSON on one line.", false, h::dump, {}},
        {"trace",
         C::Host,
         {"on|off"},
         "Starts or stops the trace lines for whoever asks.",
         false,
         h::trace,
         {}},
        {"end", C::Host, {""}, "Ends the scenario.", false, h::endOrQuit, {}},
        {"quit", C::Host, {""}, "Ends the host, also with --control.", false, h::endOrQuit, {}},
        // Commands that take time.
        {"expect",
         C::Expect,
         {"NAME VALUE [within SECONDS]", "METHOD(ARG, ...) VALUE [within SECONDS]",
          "vehicle NAME[INDEX]|NAME.ITEM VALUE... [within SECONDS]",
          "frame OPCODE BYTE...|... [within SECONDS]",
          "signal NAME [ARG...] [count N] [within SECONDS]",
          "signals NAME NAME... [exactly] [within SECONDS]", "screen SCREEN [within SECONDS]",
          "item OBJECTNAME.PROPERTY VALUE [within SECONDS]",
          "image FILE.png [display|window|ITEM] [tolerance LEVELS PERCENT%] [within SECONDS]",
          "error TEXT [count N] [within SECONDS]", "no signal NAME [for SECONDS]",
          "no frame OPCODE [for SECONDS]", "no error TEXT [for SECONDS]"},
         "Waits until a controller property, get query or invokable's result, a vehicle value, "
         "the last frame sent, a signal, signals in order, the screen, a QML item's property or "
         "an error line is as given, or fails at the deadline (1 s); expect image compares the "
         "display, the window or an item with a golden PNG at once (default tolerance 48 levels, "
         "0.25%) and keeps the actual and difference pictures beside the JUnit report; expect no "
         "fails as soon as its signal, frame or error line shows and holds once its window has "
         "passed.",
         false,
         h::expect,
         {}},
        {"ramp",
         C::Generator,
         {"COMMAND... FROM TO SECONDS"},
         "Moves the last number of a vehicle command from FROM to TO over SECONDS in whole "
         "steps, at most one every 0.1 s; its steps are recorded.",
         false,
         h::ramp,
         {}},
        // Live control.
        {"help", C::Control, {""}, "Lists the commands.", false, h::help, {}},
        {"advance",
         C::Control,
         {"SECONDS"},
         "With --virtual-time: moves the clock SECONDS on (0 to 3600), firing every timer due on "
         "the way; answered once it is there and nothing is left to do.",
         false,
         h::advance,
         {}},
        {"settle",
         C::Control,
         {""},
         "With --virtual-time: runs what is due now without moving the clock; answered once "
         "nothing is left to do.",
         false,
         h::advance,
         {}},
    };
    // The vector is static and const, so references and pointers to its entries hold until the
    // program's statics are destroyed.
    return table;
}

// Finds a command whatever the case it is typed in: "Tap" is looked up as "tap". Only the typed
// name is lowered and the index keeps names as the table writes them, so an entry with a capital
// in its name would never be found. An unknown name gives nullptr, which the caller has to check.
const CommandSpec* findCommand(const QString& name) {
    // Filled once, on the first lookup. insert() replaces an existing key, so of two entries with
    // the same name only the later one would be found, while commandHelp() would still list both.
    static const QHash<QString, const CommandSpec*> byName = [] {
        // Within this lambda h is the hash and hides the namespace alias for the handlers.
        QHash<QString, const CommandSpec*> h;
        // By reference, since the address of each entry is kept: a copy would be gone after its
        // turn of the loop and leave the index pointing at nothing.
        for (const CommandSpec& spec : commandTable())
            h.insert(spec.name, &spec);
        return h;
    }();
    // A name in lower case already is not copied.
    return byName.value(name.toLower(), nullptr);
}

// One usage line for each form, in the order of the table. The coding entry's form "N" gives
// "coding N", and the sensor entry gives three lines, the first being "sensor SENSOR CM|clear".
QStringList usages(const CommandSpec& spec) {
    QStringList out;
    // An empty form means the name alone, without a space after it. An entry with no forms at all
    // would get no usage line, so a command without arguments still needs one empty form.
    for (const QString& form : spec.forms)
        out << (form.isEmpty() ? spec.name : spec.name + ' ' + form);
    return out;
}

// The help text followed by one short sentence for each placeholder that has a list of values.
// With the values a and b for ITEM it would add " ITEM: a|b."; without values the help comes back
// unchanged.
QString fullHelp(const CommandSpec& spec) {
    QString text = spec.help;
    // Both strings go into one arg() call, which fills the two places in a single pass, so a
    // percent sign in a value is not taken for a place to fill. The help text is joined on outside
    // arg() for the same reason: expect's contains percent signs.
    for (const auto& v : spec.values)
        text += QStringLiteral(" %1: %2.").arg(v.first, v.second.join('|'));
    return text;
}

// The heading for commands of one kind. Kinds may share a heading, so compare the titles, not the
// kinds, to see where a group of commands ends.
QString groupTitle(Command::Kind kind) {
    switch (kind) {
    case Command::Vehicle:
    // In the table attach, a Boot command, stands between service and reply, which are Vehicle
    // commands. The shared title keeps them together under one heading.
    case Command::Boot:
        return QStringLiteral("Vehicle commands");
    case Command::Host:
        return QStringLiteral("Host commands");
    case Command::Expect:
        return QStringLiteral("Expectations");
    case Command::Generator:
        return QStringLiteral("Ramps");
    case Command::Control:
        return QStringLiteral("Live control only");
    }
    // Reached only by a value that no case names. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point out a new kind here.
    return QString();
}

// The whole command list as separate strings without line ends, so the caller decides how to join
// them. The lists of placeholder values are left out; fullHelp() adds those for a single command.
QStringList commandHelp() {
    QStringList lines;
    for (const CommandSpec& spec : commandTable()) {
        for (const QString& usage : usages(spec))
            lines << QStringLiteral("  ") + usage;
        // Once for each command, after all its usages: sensor takes four lines, three forms and
        // then this one. The deeper indent sets the help apart from the usages, and a long text is
        // not wrapped.
        lines << QStringLiteral("      ") + spec.help;
    }
    return lines;
}

} // namespace host
