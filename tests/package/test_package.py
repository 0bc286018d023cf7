"""The Debian package as an operator installs it.

    test_package.py BUILD_FOLDER VERSION

builds the package with scripts/package in BUILD_FOLDER, checks it with lintian,
desktop-file-validate and appstreamcli, unpacks it into a throwaway root (dpkg -x, so
that the machine stays as it was) and runs the programs from there.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
from kelvara_session.desktop import VirtualDesktop
from kelvara_session.processes import Processes
from kelvara_session.window import KelvaraWindow

BUILD = None
VERSION = None

DESKTOP_ENTRY = "usr/share/applications/kelvara.desktop"
METAINFO = "usr/share/metainfo/invalid.example.kelvara.metainfo.xml"
COPYRIGHT = "usr/share/doc/kelvara/copyright"
MANUAL_PAGES = ["usr/share/man/man1/kelvara.1.gz", "usr/share/man/man1/kelvara-sim.1.gz"]
ICON_SIDES = [16, 24, 32, 48, 64, 128, 256]
ENVIRONMENT_VARIABLES = ["KELVARA_COM1", "KELVARA_COM2", "KELVARA_SOFFICE",
                         "KELVARA_OFFICE_PROFILE", "DISPLAY", "WAYLAND_DISPLAY"]


def run(args, **options):
    return subprocess.run(args, capture_output=True, text=True, **options)


def installed_version(package):
    answer = run(["dpkg-query", "-W", "-f", "${Status}\t${Version}", package])
    status, _, version = answer.stdout.partition("\t")
    return version if answer.returncode == 0 and status.endswith(" installed") else None


def satisfied(relation):
    """Whether this machine has installed what one entry of Depends asks for:
    "name", "name (>= version)" or alternatives joined by "|"."""
    for alternative in relation.split("|"):
        name, _, constraint = alternative.strip().partition(" ")
        version = installed_version(name.split(":")[0])
        if version is None:
            continue
        if not constraint:
            return True
        operator, wanted = constraint.strip("()").split()
        check = {">=": "ge", "<=": "le", ">>": "gt", "<<": "lt", "=": "eq"}[operator]
        if run(["dpkg", "--compare-versions", version, check, wanted]).returncode == 0:
            return True
    return False


def deb822_paragraphs(path):
    """The paragraphs of a Debian control-style file, each as {field: value}, a value's
    continuation lines joined to it by newlines with their leading space taken off."""
    paragraphs, fields, name = [], {}, None
    with open(path, encoding="utf-8") as text:
        for line in text.read().splitlines() + [""]:
            if not line.strip():
                if fields:
                    paragraphs.append(fields)
                fields, name = {}, None
            elif line[0] in " \t":
                fields[name] += "\n" + line[1:]
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
    return paragraphs


def picture_pixels(path):
    """The picture as rows of (red, green, blue, alpha)."""
    raw = subprocess.run(["convert", "png:" + path, "-depth", "8", "rgba:-"],
                         capture_output=True, check=True).stdout
    pixels = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    side = int(len(pixels) ** 0.5)
    return [pixels[row * side:(row + 1) * side] for row in range(side)]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        environment = dict(os.environ, KELVARA_BUILD_DIR=BUILD)
        built = run([os.path.join(ROOT, "scripts", "package")], env=environment)
        if built.returncode != 0:
            raise RuntimeError("scripts/package failed:\n" + built.stdout + built.stderr)
        cls.deb = built.stdout.strip().splitlines()[-1]
        cls.scratch = tempfile.TemporaryDirectory(prefix="kelvara-package-")
        cls.root = os.path.join(cls.scratch.name, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)
        cls.fields = {}
        for name in ["Package", "Version", "Architecture", "Depends", "Recommends"]:
            cls.fields[name] = run(["dpkg-deb", "-f", cls.deb, name]).stdout.strip()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_named_by_the_project_version(self):
        self.assertEqual(os.path.basename(self.deb), "kelvara_%s_amd64.deb" % VERSION)
        self.assertEqual((self.fields["Package"], self.fields["Version"],
                          self.fields["Architecture"]), ("kelvara", VERSION, "amd64"))

    def test_lintian_finds_no_errors(self):
        checked = run(["lintian", "--fail-on", "error", self.deb])
        print("lintian:\n" + checked.stdout + checked.stderr, file=sys.stderr)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertNotIn("\nE: ", "\n" + checked.stdout)

    def test_desktop_entry_validates(self):
        checked = run(["desktop-file-validate", self.path(DESKTOP_ENTRY)])
        print("desktop-file-validate:\n" + checked.stdout + checked.stderr, file=sys.stderr)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertNotIn("error:", checked.stdout)

    def test_desktop_entry_starts_the_installed_program(self):
        """The entry starts the program; its action, a second one for another instrument."""
        groups, group = {}, None
        with open(self.path(DESKTOP_ENTRY)) as entry:
            for line in entry:
                line = line.strip()
                if line.startswith("["):
                    group = groups.setdefault(line.strip("[]"), {})
                elif "=" in line:
                    group.update([line.split("=", 1)])
        keys = groups["Desktop Entry"]
        self.assertEqual((keys["Exec"], keys["Icon"], keys["Categories"]),
                         ("kelvara", "kelvara", "Science;Utility;"))
        self.assertEqual(groups["Desktop Action " + keys["Actions"].rstrip(";")]["Exec"],
                         "kelvara --profile second")
        self.assertTrue(os.access(self.path("usr/bin/kelvara"), os.X_OK))

    def test_appstream_metadata_validates(self):
        checked = run(["appstreamcli", "validate", "--no-net", self.path(METAINFO)])
        print("appstreamcli:\n" + checked.stdout + checked.stderr, file=sys.stderr)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_manual_pages_render_without_warnings(self):
        for page in MANUAL_PAGES:
            with self.subTest(page=page):
                rendered = run(["man", "--warnings", "-E", "UTF-8", "-l", self.path(page)],
                               env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
                self.assertEqual(rendered.returncode, 0, rendered.stderr)
                self.assertEqual(rendered.stderr, "")
                self.assertIn("SYNOPSIS", rendered.stdout)

    def test_icons_are_the_program_picture_at_each_size(self):
        # Four process-colour patches on a white sheet, with a transparent margin.
        patches = [(0, 255, 255, 255), (255, 0, 255, 255), (255, 255, 0, 255),
                   (0, 0, 0, 255)]
        for side in ICON_SIDES:
            with self.subTest(side=side):
                rows = picture_pixels(
                    self.path("usr/share/icons/hicolor/%dx%d/apps/kelvara.png" % (side, side)))
                self.assertEqual((len(rows), len(rows[0])), (side, side))
                margin = side // 8
                half = (side - 2 * margin - 6) // 2
                for i, colour in enumerate(patches):
                    x = margin + 2 + (i % 2) * (half + 2) + half // 2
                    y = margin + 2 + (i // 2) * (half + 2) + half // 2
                    self.assertEqual(rows[y][x], colour, "patch %d" % i)
                self.assertEqual(rows[0][0][3], 0, "the margin is transparent")

    def test_the_licence_is_named_alike_everywhere(self):
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as licence:
            text = licence.read()
        self.assertTrue(text.startswith("MIT License\n"), text[:40])
        holder = re.search(r"^Copyright \(c\) (.+)$", text, re.MULTILINE).group(1)
        notice = text[text.index("Permission is hereby granted"):].strip()
        # Machine-readable: a header, the files' paragraph, the licence's paragraph.
        header, files, expat = deb822_paragraphs(self.path(COPYRIGHT))
        self.assertEqual(header["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual((files["Files"], files["Copyright"], files["License"]),
                         ("*", holder, "Expat"))
        first, _, body = expat["License"].partition("\n")
        self.assertEqual(first, "Expat")
        self.assertEqual(body.replace("\n.\n", "\n\n"), notice)
        with open(self.path(METAINFO), encoding="utf-8") as metainfo:
            self.assertIn("<project_license>MIT</project_license>", metainfo.read())

    def test_dependencies_come_from_the_binaries(self):
        depends = [relation.strip() for relation in self.fields["Depends"].split(",")]
        names = {relation.split()[0] for relation in depends}
        for library in ["libqt6widgets6", "libuno-cppu3", "libuno-sal3", "libx11-6", "libc6",
                        "libmosquitto1", "libqt6keychain1", "libsecret-1-0"]:
            self.assertIn(library, names)
        self.assertEqual(self.fields["Recommends"], "libreoffice-calc")
        self.assertNotIn("python3-uno", self.fields["Depends"] + self.fields["Recommends"])
        for relation in depends:
            self.assertTrue(satisfied(relation), "not installed here: " + relation)

    def test_command_line(self):
        program = self.path("usr/bin/kelvara")
        version = "kelvara %s\n" % VERSION
        # (arguments, exit status, what standard output holds, a text of the error line)
        cases = [
            (["--version"], 0, version, None),
            (["-v"], 0, version, None),
            (["-platform", "offscreen", "--version"], 0, version, None),
            (["-style", "fusion", "-v"], 0, version, None),
            (["--help"], 0, None, None),
            (["-h"], 0, None, None),
            (["--bogus"], 1, "", "bogus"),
            (["-platform", "offscreen", "-x"], 1, "", "'x'"),
            (["surplus"], 1, "", "surplus"),
            ([], 1, "", "no display"),
        ]
        with tempfile.TemporaryDirectory() as runtime:
            os.chmod(runtime, 0o700)
            environment = {name: value for name, value in os.environ.items()
                           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            environment["XDG_RUNTIME_DIR"] = runtime
            for args, status, output, error in cases:
                with self.subTest(args=args):
                    answer = run([program, *args], env=environment, timeout=60)
                    self.assertEqual(answer.returncode, status, answer.stderr)
                    if output is not None:
                        self.assertEqual(answer.stdout, output)
                    else:
                        for text in ["-h, --help", "-v, --version", *ENVIRONMENT_VARIABLES]:
                            self.assertIn(text, answer.stdout)
                    if error is None:
                        self.assertEqual(answer.stderr, "")
                    else:
                        lines = answer.stderr.splitlines()
                        self.assertEqual(len(lines), 1, answer.stderr)
                        self.assertTrue(lines[0].startswith("kelvara: "), lines[0])
                        self.assertIn(error, lines[0])

    def test_the_service_unit_verifies(self):
        """The station's service template, for an instance, as systemd reads it; the
        program it starts is the package's."""
        with open(self.path("usr/lib/systemd/system/kelvara@.service")) as file:
            unit = file.read().replace("/usr/bin/kelvara", self.path("usr/bin/kelvara"))
        with tempfile.TemporaryDirectory() as folder:
            instance = os.path.join(folder, "kelvara@ttyS0.service")
            with open(instance, "w") as file:
                file.write(unit)
            checked = run(["systemd-analyze", "verify", "--man=no", instance], timeout=60)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_simulator_lists_the_eleven_models(self):
        listed = run([self.path("usr/bin/kelvara-sim"), "--list"], timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(len(listed.stdout.splitlines()), 11, listed.stdout)

    def test_window_opens_on_a_display_and_quits(self):
        processes = Processes()
        display = os.environ.get("DISPLAY")  # the virtual desktop sets its own
        try:
            VirtualDesktop(processes).start()
            # Settings, journal and lock of its own, apart from any Kelvara running here.
            home = tempfile.mkdtemp(prefix="kelvara-package-")
            self.addCleanup(shutil.rmtree, home, ignore_errors=True)
            window = KelvaraWindow(processes, self.path("usr/bin/kelvara"),
                                   dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
                                        XDG_DATA_HOME=os.path.join(home, "data"))).start()
            self.assertTrue(window.id)
            self.assertEqual(window.quit(), 0)
        finally:
            processes.end_all()
            if display is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = display


if __name__ == "__main__":
    BUILD, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
