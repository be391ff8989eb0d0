"""The Python module over the built library: loaded beside the module and by name, reports as
dicts and lists with every stream, narrowed fields, names in any script and bytes that are not
UTF-8. Run by CTest with the folder of the module and library, and the fixtures folder."""

import os
import shutil
import sys
import tempfile
import threading
import unittest

HERE = os.environ.get("VX_MODULE_DIR", os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ["VX_FIXTURE_DIR"]
sys.path.insert(0, HERE)

import vantrelix  # noqa: E402  (the copy beside the built library)


def fixture(relative):
    return os.path.join(FIXTURES, relative)


class ModuleTest(unittest.TestCase):
    def test_the_library_beside_the_module_reports_every_stream(self):
        report = vantrelix.report(fixture("matroska/mpeg4-mp3-ac3-pcm.mkv"))
        self.assertEqual(report["General"]["Format"], "Matroska")
        self.assertEqual(report["General"]["AudioCount"], "3")
        self.assertEqual([a["Format"] for a in report["Audio"]], ["MPEG Audio", "AC-3", "PCM"])
        self.assertEqual(len(report["Video"]), 1)
        self.assertNotIn("Text", report)
        for stream in [report["General"]] + report["Video"] + report["Audio"]:
            self.assertTrue(all(isinstance(v, str) and v for v in stream.values()))

    def test_a_named_library_and_narrowed_fields(self):
        library = vantrelix.Library(os.path.join(HERE, vantrelix.LIBRARY_NAME))
        path = fixture("matroska/h264-aac-opus-srt.mkv")
        report = library.report(path, fields=["Audio:Language", "Text:Format"])
        self.assertEqual(report, {
            "General": {"CompleteName": path},
            "Audio": [{"Language": "ger"}, {"Language": "fre"}],
            "Text": [{"Format": "UTF-8"}],
        })

    def test_names_in_any_script_and_bytes_that_are_not_utf8(self):
        folder = tempfile.mkdtemp()
        try:
            names = ["Ελληνικά 日本語.png"]
            if os.name != "nt":
                names.append(os.fsdecode(b"caf\xe9.png"))
            for name in names:
                path = os.path.join(folder, name)
                shutil.copyfile(fixture("images/png-rgb8.png"), path)
                report = vantrelix.report(path)
                self.assertEqual(report["General"]["CompleteName"], path)
                self.assertEqual(os.fsencode(report["General"]["CompleteName"]), os.fsencode(path))
                self.assertEqual(report["Image"][0]["Format"], "PNG")
        finally:
            shutil.rmtree(folder)

    def test_a_file_that_cannot_be_opened_raises(self):
        with self.assertRaises(OSError):
            vantrelix.report(os.path.join(FIXTURES, "no-such-file.mkv"))

    def test_threads_share_the_library(self):
        expected = vantrelix.report(fixture("mpegts/two-programs.ts"))
        results = []

        def work():
            for _ in range(20):
                results.append(vantrelix.report(fixture("mpegts/two-programs.ts")) == expected)

        threads = [threading.Thread(target=work) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(results, [True] * 80)


if __name__ == "__main__":
    unittest.main(verbosity=2)
