// SPDX-License-Identifier: Apache-2.0
// Watches the first bytes of a part as they are inflated for a document type
// declaration. One can only stand in an XML document's prolog (before its
// first element), so the watch ends there: it costs nothing on the rest of a
// part, and binary parts end it at their first byte. Every part the package
// reads or copies goes through one, so no part carries a declaration into a
// saved workbook, whichever reader opens it later.
#pragma once

#include <cstddef>
#include <string>

namespace engine::opc {

class XmlPrologWatch {
  public:
    // Throws EngineError(DamagedPart) naming `part` on a declaration.
    void feed(const char* data, std::size_t size, const std::string& part);
    bool done() const { return state_ == State::Done; }

  private:
    enum class State { Start, Between, Open, Bang, Comment, Instruction, Done };
    void start(const std::string& part);
    void step(char ch, const std::string& part);

    State state_ = State::Start;
    std::string seen_;      // bytes of the current "<!..." or of a possible byte order mark
    int stride_ = 1;        // 2 in UTF-16: only one byte of each pair is looked at
    std::size_t skip_ = 0;  // bytes of the current pair still to pass over
    int endMatched_ = 0;    // how much of "-->" or "?>" has been seen
};

}  // namespace engine::opc
