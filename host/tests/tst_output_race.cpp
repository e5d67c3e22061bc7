// Every output of hmi-host, hmi-cov and hmi-quicktest against another user
// who makes and removes a link at the output's name in a shared sticky folder
// (as /tmp is) as fast as they can, pointing at a file the writer owns in a
// folder only the writer may enter. Whatever each run says, that file is never
// touched; a run that says it wrote its output left it whole at its name.
//
// It takes root: the flipper runs as nobody, the programs as root and as the
// test user acctrl-race (made with useradd when missing). AC_RACE_RUNS sets the
// runs per output and user (default 6, 2 in a sanitized build); the bench
// runs a few hundred.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kAttacker = 65534; // nobody
const char* const kTestUser = "acctrl-race";
const QByteArray kPrecious = "the writer's own file\n";

struct User {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The program runs as the given user, with a home of its own.
class AsUser : public QProcess {
public:
    explicit AsUser(User user) : m_user(user) {}

protected:
    void setupChildProcess() override {
        if (m_user.uid == 0)
            return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_user.gid) != 0 || ::setuid(m_user.uid) != 0)
            ::_exit(126);
    }

private:
    User m_user;
};

// Makes and removes the link as fast as it can, as the attacker, until killed.
pid_t startFlipper(const QByteArray& link, const QByteArray& victim) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0)
        ::_exit(1);
    for (;;) {
        if (::symlink(victim.constData(), link.constData()) != 0)
            continue;
        (void)::unlink(link.constData());
    }
}

bool put(const QString& path, const QByteArray& bytes, User owner, int mode = 0644) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() &&
           ::chown(QFile::encodeName(path), owner.uid, owner.gid) == 0 &&
           ::chmod(QFile::encodeName(path), mode) == 0;
}

bool folder(const QString& path, User owner, int mode) {
    return QDir().mkpath(path) && ::chown(QFile::encodeName(path), owner.uid, owner.gid) == 0 &&
           ::chmod(QFile::encodeName(path), mode) == 0;
}

int runsPerRow() {
    const int n = qEnvironmentVariableIntValue("AC_RACE_RUNS");
#ifdef AC_SANITIZED
    // Each sanitized start costs several times as much; the native run races.
    return n > 0 ? n : 2;
#else
    return n > 0 ? n : 6;
#endif
}

} // namespace

class tst_OutputRace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void race_data();
    void race();

private:
    User m_other;
    bool m_haveOther = false;
    QString m_otherWhyNot;
};

void tst_OutputRace::initTestCase() {
    if (::geteuid() != 0)
        QSKIP("racing another user's link takes root: the flipper runs as nobody");
    if (::getpwnam(kTestUser) == nullptr)
        QProcess::execute(QStringLiteral("useradd"), {"--system", "--no-create-home", "--shell",
                                                      "/usr/sbin/nologin", kTestUser});
    if (const passwd* pw = ::getpwnam(kTestUser)) {
        m_other = {pw->pw_uid, pw->pw_gid};
        m_haveOther = true;
    } else {
        m_otherWhyNot = QStringLiteral("no user %1 and useradd could not make it").arg(kTestUser);
    }
}

void tst_OutputRace::race_data() {
    // IN holds the programs' inputs; OUT is the output's path in the shared
    // folder, where the link is flipped; SHARED is that folder.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name"); // the output's name in SHARED
    QTest::addColumn<bool>("asOther");
    const QStringList host = {"--virtual-time", "--scenario", "IN/end.scn"};
    const QList<std::tuple<const char*, QString, QStringList, QString>> outputs = {
        {"dump", HMI_HOST, host + QStringList{"--dump-state", "OUT"}, "state.json"},
        {"junit", HMI_HOST, host + QStringList{"--junit", "OUT"}, "report.xml"},
        {"coverage", HMI_HOST, host + QStringList{"--coverage", "OUT"}, "cov.json"},
        {"recording", HMI_HOST, host + QStringList{"--record", "OUT"}, "rec.scn"},
        {"screenshot", HMI_HOST,
         QStringList{"--virtual-time", "--scenario", "IN/shot.scn", "--screenshot-dir", "SHARED"},
         "shot.png"},
        {"export", HMI_HOST, QStringList{"--export-qml", "SHARED"}, "Display.qml"},
        {"cov html", HMI_COV, QStringList{"IN/run.json", "--html", "OUT"}, "cov.html"},
        {"cov merged", HMI_COV, QStringList{"IN/run.json", "--merged", "OUT"}, "merged.json"},
        {"quicktest -o", HMI_QUICKTEST,
         QStringList{"-input", "IN/tst_race.qml", "-o", "OUT,junitxml"}, "quick.xml"},
    };
    for (const auto& [kind, program, args, name] : outputs) {
        for (bool asOther : {false, true})
            QTest::addRow("%s, as %s", kind, asOther ? kTestUser : "root")
                << program << args << name << asOther;
    }
}

void tst_OutputRace::race() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(bool, asOther);
    if (asOther && !m_haveOther)
        QSKIP(qPrintable(m_otherWhyNot));
    const User writer = asOther ? m_other : User{};

    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()), 0755) == 0);
    const QString in = top.filePath("in"), shared = top.filePath("shared");
    const QString own = top.filePath("own"), victim = own + "/victim";
    QVERIFY(folder(in, User{}, 0755) && folder(shared, User{}, 01777));
    QVERIFY(folder(own, writer, 0700) && folder(top.filePath("home"), writer, 0700));
    QVERIFY(put(victim, kPrecious, writer));
    QVERIFY(put(in + "/end.scn", "0.1 end\n", User{}));
    QVERIFY(put(in + "/shot.scn", "0 screenshot shot\n0.1 end\n", User{}));
    QVERIFY(put(in + "/run.json",
                R"({"coverage":1,"topics":{"properties read":{"iACStatus":{"":1}}}})", User{}));
    QVERIFY(put(in + "/tst_race.qml",
                "import QtQuick 2.0\nimport QtTest 1.2\nTestCase { name: \"race\"\n"
                "    function test_one() { compare(1, 1) } }\n",
                User{}));
    struct stat before = {};
    QVERIFY(::stat(QFile::encodeName(victim), &before) == 0);

    const QString out = shared + '/' + name;
    args.replaceInStrings("IN", in);
    args.replaceInStrings("OUT", out);
    args.replaceInStrings("SHARED", shared);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", top.filePath("home"));
    env.insert("QML_DISABLE_DISK_CACHE", "1");
    env.remove("XDG_RUNTIME_DIR");

    const pid_t flipper = startFlipper(QFile::encodeName(out), QFile::encodeName(victim));
    QVERIFY(flipper > 0);
    const auto stopFlipper = qScopeGuard([flipper] {
        ::kill(flipper, SIGKILL);
        ::waitpid(flipper, nullptr, 0);
    });
    int written = 0;
    const int runs = runsPerRow();
    for (int run = 0; run < runs; ++run) {
        AsUser p(writer);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(top.filePath("home"));
        p.start(program, args);
        if (!p.waitForStarted())
            QFAIL(qPrintable(QStringLiteral("run %1: %2").arg(run).arg(p.errorString())));
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("run %1 did not end within 60 s").arg(run)));
        }
        const QString err = QString::fromUtf8(p.readAllStandardError());
        struct stat now = {};
        QVERIFY(::stat(QFile::encodeName(victim), &now) == 0);
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QVERIFY2(v.readAll() == kPrecious && now.st_ino == before.st_ino,
                 qPrintable(QStringLiteral("run %1 wrote the victim (exit %2): %3")
                                .arg(run)
                                .arg(p.exitCode())
                                .arg(err)));
        // Written, or refused with its one line; never a crash.
        QVERIFY2(
            p.exitStatus() == QProcess::NormalExit &&
                QList<int>({0, 2, 73, 74}).contains(p.exitCode()),
            qPrintable(QStringLiteral("run %1: exit %2: %3").arg(run).arg(p.exitCode()).arg(err)));
        struct stat st = {};
        if (p.exitCode() == 0) {
            ++written;
            QVERIFY2(::lstat(QFile::encodeName(out), &st) == 0 && S_ISREG(st.st_mode) &&
                         st.st_uid == writer.uid && st.st_size > 0,
                     qPrintable(QStringLiteral("run %1 said it wrote %2").arg(run).arg(out)));
        }
        // The writer's files go; the flipper's link is its own.
        for (const QFileInfo& f : QDir(shared).entryInfoList(QDir::Files | QDir::Hidden))
            if (!f.isSymLink())
                QFile::remove(f.filePath());
    }
    qInfo("%d runs, %d written, %d refused", runs, written, runs - written);
}

QTEST_GUILESS_MAIN(tst_OutputRace)
#include "tst_output_race.moc"
