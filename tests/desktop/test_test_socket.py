"""The test socket (built with VANTAREL_TEST_HOOKS) takes only a free path or
a socket left by an earlier run: whatever else its variable names is kept."""

import os
import unittest

from desktop_case import EXE, MAIN_WINDOW, ProgramCase
from panel_host import window_id
from vantarel_driver import Program, template_folder, wait_for
from desktop_case import SOURCE_RESOURCES


class TestSocketTest(ProgramCase):
    def test_a_file_at_the_socket_path_is_left_alone(self):
        program = Program(EXE, self.scratch, template_folder(SOURCE_RESOURCES, self.scratch))
        self.program = program
        with open(program.socket_path, "w") as f:
            f.write("someone's file")
        program.start(hooked=False)
        wait_for(lambda: "no test socket at" in program.full_log() or program.process.poll() is not None,
                 what="the refusal")
        self.assertIn(f"no test socket at {program.socket_path}: something other than a socket",
                      program.full_log())
        wait_for(lambda: window_id(MAIN_WINDOW) is not None, what="the board window")
        with open(program.socket_path) as f:
            self.assertEqual(f.read(), "someone's file")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
