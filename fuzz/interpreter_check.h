// The property the interpreter fuzz target checks on one input: a script
// generated from the input (statements drawn from the keyword table with
// arguments drawn from a vocabulary or taken raw) runs on a headless test
// machine whose drives are temporary folders, under a step limit. Shared
// with a unit test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

// The script lines an input stands for. Per statement: two bytes choose the
// keyword (opcode, modulo the table and two more numbers: an assignment
// "argument 1 := the rest", and a line of the arguments alone, as in a
// block), one byte the number of arguments (0 to 3), then per argument one byte: below 0xF0 a word of the vocabulary,
// else 0xF0 + n followed by n raw bytes. Blocks left open are closed at the
// end.
std::vector<std::string> ScriptFromInput(const std::uint8_t* data, std::size_t size);

// The input encoding of statements given as a keyword and vocabulary words
// (":=" for an assignment, "" for a line of arguments alone; for the seeds):
// the inverse of ScriptFromInput.
std::vector<std::uint8_t> InputFromStatements(const std::vector<std::vector<std::string>>& statements);

// False, with what happened in *finding when given, when the run ends
// otherwise than with an exit code (0 to 255), leaves a DOS handle open, or
// changes anything outside the machine's drive folders (the drives hold
// symbolic links that point out).
bool CheckInterpreterInput(const std::uint8_t* data, std::size_t size, std::string* finding = nullptr);

}  // namespace qm::fuzz
