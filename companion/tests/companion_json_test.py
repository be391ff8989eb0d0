"""The companion's JSON, read by Python's json: a walk of fixtures with several streams of a
kind, names in Greek and Japanese and one that is not UTF-8, the same under any number of
workers. Run by CTest with VX_COMPANION and VX_FIXTURE_DIR."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

COMPANION = os.environ["VX_COMPANION"]
FIXTURES = os.environ["VX_FIXTURE_DIR"]

FILES = {
    "films/three-audio.mkv": "matroska/mpeg4-mp3-ac3-pcm.mkv",
    "films/two-audio.mkv": "matroska/h264-aac-opus-srt.mkv",
    "films/Ελληνικά/日本語.ts": "mpegts/two-programs.ts",
    "films/five-audio.mp4": "isomedia/audio-codecs.mp4",
    "avi/two-audio.avi": "avi/h264-aac-ac3.avi",
}


def run(*arguments):
    done = subprocess.run([COMPANION, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


class CompanionJsonTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        for name, source in FILES.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(os.path.join(FIXTURES, source), path)
        self.latin1 = os.path.join(os.fsencode(self.root), b"caf\xe9.png")
        shutil.copyfile(os.path.join(FIXTURES, "images/png-rgb8.png"), self.latin1)

    def test_the_json_of_a_walk_parses_with_every_stream(self):
        status, out, errors = run("-r", "--output=json", self.root)
        self.assertEqual(status, 0, errors)
        files = json.loads(out.decode("utf-8"))  # strict UTF-8: no raw byte may be left
        names = [os.fsencode(f["General"]["CompleteName"]) for f in files]
        self.assertEqual(names, sorted(names))
        self.assertEqual(len(files), len(FILES) + 1)
        by_name = {os.path.relpath(f["General"]["CompleteName"], self.root): f for f in files}
        audio = {name: [a["Format"] for a in f.get("Audio", [])] for name, f in by_name.items()}
        self.assertEqual(audio["films/three-audio.mkv"], ["MPEG Audio", "AC-3", "PCM"])
        self.assertEqual(audio["films/two-audio.mkv"], ["AAC", "Opus"])
        self.assertEqual(audio["films/Ελληνικά/日本語.ts"], ["AAC", "AC-3"])
        self.assertEqual(len(audio["films/five-audio.mp4"]), 5)
        self.assertEqual(audio["avi/two-audio.avi"], ["AAC", "AC-3"])
        self.assertEqual(len(by_name["films/Ελληνικά/日本語.ts"]["Video"]), 2)
        # The name that is not UTF-8 comes back escaped, and its bytes can be had again.
        self.assertIn(b'caf\\udce9.png', out)
        self.assertIn(self.latin1, names)
        for f in files:
            for kind, streams in f.items():
                for stream in [streams] if kind == "General" else streams:
                    self.assertTrue(all(isinstance(v, str) and v for v in stream.values()))

    def test_fields_narrow_the_json_and_workers_keep_the_order(self):
        arguments = ["-r", "--output=json", "--fields=General:Format,Audio:Channels", self.root]
        outputs = [run("-j", jobs, *arguments) for jobs in ("1", "2", "8")]
        for status, out, errors in outputs:
            self.assertEqual(status, 0, errors)
            self.assertEqual(out, outputs[0][1])
        files = json.loads(outputs[0][1])
        for f in files:
            self.assertLessEqual(set(f), {"General", "Audio"})
            self.assertEqual(set(f["General"]), {"CompleteName", "Format"})
        self.assertEqual(files[0]["General"]["Format"], "AVI")
        self.assertEqual(files[0]["Audio"], [{"Channels": "1"}, {"Channels": "1"}])

    def test_an_empty_walk_is_an_empty_array(self):
        empty = os.path.join(self.root, "empty")
        os.mkdir(empty)
        status, out, errors = run("--output=json", empty)
        self.assertEqual((status, json.loads(out), errors), (0, [], ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
