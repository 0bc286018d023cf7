"""A Wine prefix for the Windows program: COM ports mapped to paths of this machine and
the test automation server registered as "Excel.Application"."""
import os
import subprocess


class WinePrefix:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)  # Wine takes absolute paths only

    @property
    def environment(self):
        """This process's environment (its display among it) with the prefix's."""
        return dict(os.environ, WINEPREFIX=self.folder, WINEDEBUG="-all", WINEARCH="win64",
                    WINEDLLOVERRIDES="mscoree,mshtml=")

    def environment_finding(self, dll_folders):
        """The prefix's environment, in which Windows programs find DLLs in these folders
        of this machine too."""
        return dict(self.environment,
                    WINEPATH=";".join(self.windows_path(f) for f in dll_folders))

    def run(self, *args, check=True, timeout=120, dll_folders=()):
        """Runs a Windows program to its end, finding DLLs in `dll_folders` too. Its output
        goes nowhere: Wine's own programs that the first command starts would hold a pipe
        open for as long as they live."""
        return subprocess.run(["wine", *args], env=self.environment_finding(dll_folders),
                              stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              check=check, timeout=timeout)

    def create(self):
        """Makes the prefix once; later sessions reuse it."""
        if not os.path.exists(os.path.join(self.folder, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=self.environment, capture_output=True,
                           check=True, timeout=300)
            self.wait_for_server()
        return self

    def map_ports(self, ports):
        """{"COM1": "/path"}: Wine reads the map when its server starts, so the server is
        restarted."""
        for name, path in ports.items():
            self.run("reg", "add", r"HKLM\Software\Wine\Ports", "/v", name, "/t", "REG_SZ",
                     "/d", path, "/f")
        self.stop_server()
        # A server of our own, whose reports go nowhere rather than into the programs'.
        subprocess.run(["wineserver", "-p"], env=self.environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def register_server(self, server, dll_folders=()):
        """The test automation server (tests/wine) registers itself as Excel.Application:
        a DLL through regsvr32, a program of its own with /regserver. The run-time DLLs it
        needs are in `dll_folders`."""
        if server.endswith(".exe"):
            self.run(self.windows_path(server), "/regserver", dll_folders=dll_folders)
        else:
            self.run("regsvr32", "/s", self.windows_path(server), dll_folders=dll_folders)

    def local_app_data(self, *parts):
        """A path under the Windows user's local application data (%LOCALAPPDATA%)."""
        users = os.path.join(self.folder, "drive_c", "users")
        user = next((name for name in sorted(os.listdir(users)) if name != "Public"), "")
        return os.path.join(users, user, "AppData", "Local", *parts)

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def wait_for_server(self):
        subprocess.run(["wineserver", "-w"], env=self.environment, capture_output=True,
                       timeout=300)

    def stop_server(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True)
        self.wait_for_server()
