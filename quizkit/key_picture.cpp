// The key picture that holds the instructions: a long key cap with "Push
// SPACE bar", "or" between the keys and a small cap with "Esc". Letters are
// drawn row by row, each row one or two runs of green closed by a red pixel
// on the right, so every stroke is two pixels wide with a red edge.
#include "quizkit/quizkit.h"

namespace quizkit {

const char* const kKeyPicture[kKeyPictureStrings] = {
    // 1: long key cap
    "bm7,199c3r214e1L216h6u13e2r214d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3L212",
    // 2: P
    "bm11,180c1r6c2r0"
    "bm11,181c1r2c2r0bm16,181c1r2c2r0"
    "bm11,182c1r2c2r0bm17,182c1r2c2r0"
    "bm11,183c1r2c2r0bm17,183c1r2c2r0"
    "bm11,184c1r2c2r0bm16,184c1r2c2r0"
    "bm11,185c1r6c2r0"
    "bm11,186c1r2c2r0"
    "bm11,187c1r2c2r0"
    "bm11,188c1r2c2r0"
    "bm11,189c1r2c2r0",
    // 3: u
    "bm21,183c1r2c2r0bm27,183c1r2c2r0"
    "bm21,184c1r2c2r0bm27,184c1r2c2r0"
    "bm21,185c1r2c2r0bm27,185c1r2c2r0"
    "bm21,186c1r2c2r0bm27,186c1r2c2r0"
    "bm21,187c1r2c2r0bm27,187c1r2c2r0"
    "bm22,188c1r2c2r0bm27,188c1r2c2r0"
    "bm23,189c1r6c2r0",
    // 4: s
    "bm32,183c1r5c2r0"
    "bm31,184c1r2c2r0"
    "bm31,185c1r2c2r0"
    "bm32,186c1r4c2r0"
    "bm35,187c1r2c2r0"
    "bm35,188c1r2c2r0"
    "bm31,189c1r5c2r0",
    // 5: h: stem
    "bm39,180c1r2c2r0"
    "bm39,181c1r2c2r0"
    "bm39,182c1r2c2r0",
    // 6: h: arch
    "bm39,183c1r6c2r0"
    "bm39,184c1r2c2r0bm44,184c1r2c2r0"
    "bm39,185c1r2c2r0bm45,185c1r2c2r0"
    "bm39,186c1r2c2r0bm45,186c1r2c2r0"
    "bm39,187c1r2c2r0bm45,187c1r2c2r0"
    "bm39,188c1r2c2r0bm45,188c1r2c2r0"
    "bm39,189c1r2c2r0bm45,189c1r2c2r0",
    // 7: S
    "bm73,180c1r8c2r0"
    "bm72,181c1r2c2r0bm80,181c1r2c2r0"
    "bm72,182c1r2c2r0"
    "bm72,183c1r2c2r0"
    "bm73,184c1r8c2r0"
    "bm80,185c1r2c2r0"
    "bm80,186c1r2c2r0"
    "bm80,187c1r2c2r0"
    "bm72,188c1r2c2r0bm80,188c1r2c2r0"
    "bm73,189c1r8c2r0",
    // 8: P
    "bm90,180c1r8c2r0"
    "bm90,181c1r2c2r0bm97,181c1r2c2r0"
    "bm90,182c1r2c2r0bm98,182c1r2c2r0"
    "bm90,183c1r2c2r0bm98,183c1r2c2r0"
    "bm90,184c1r2c2r0bm97,184c1r2c2r0"
    "bm90,185c1r8c2r0"
    "bm90,186c1r2c2r0"
    "bm90,187c1r2c2r0"
    "bm90,188c1r2c2r0"
    "bm90,189c1r2c2r0",
    // 9: A: apex
    "bm112,180c1r4c2r0"
    "bm111,181c1r2c2r0bm115,181c1r2c2r0"
    "bm111,182c1r2c2r0bm115,182c1r2c2r0"
    "bm110,183c1r2c2r0bm116,183c1r2c2r0"
    "bm110,184c1r2c2r0bm116,184c1r2c2r0",
    // 10: A: bar and legs
    "bm109,185c1r10c2r0"
    "bm109,186c1r2c2r0bm117,186c1r2c2r0"
    "bm108,187c1r2c2r0bm118,187c1r2c2r0"
    "bm108,188c1r2c2r0bm118,188c1r2c2r0"
    "bm108,189c1r2c2r0bm118,189c1r2c2r0",
    // 11: C
    "bm129,180c1r6c2r0"
    "bm128,181c1r2c2r0bm135,181c1r2c2r0"
    "bm127,182c1r2c2r0"
    "bm127,183c1r2c2r0"
    "bm127,184c1r2c2r0"
    "bm127,185c1r2c2r0"
    "bm127,186c1r2c2r0"
    "bm127,187c1r2c2r0"
    "bm128,188c1r2c2r0bm135,188c1r2c2r0"
    "bm129,189c1r6c2r0",
    // 12: E
    "bm145,180c1r9c2r0"
    "bm145,181c1r2c2r0"
    "bm145,182c1r2c2r0"
    "bm145,183c1r2c2r0"
    "bm145,184c1r7c2r0"
    "bm145,185c1r2c2r0"
    "bm145,186c1r2c2r0"
    "bm145,187c1r2c2r0"
    "bm145,188c1r2c2r0"
    "bm145,189c1r9c2r0",
    // 13: b: stem
    "bm178,180c1r2c2r0"
    "bm178,181c1r2c2r0"
    "bm178,182c1r2c2r0",
    // 14: b: bowl
    "bm178,183c1r5c2r0"
    "bm178,184c1r2c2r0bm182,184c1r2c2r0"
    "bm178,185c1r2c2r0bm183,185c1r2c2r0"
    "bm178,186c1r2c2r0bm183,186c1r2c2r0"
    "bm178,187c1r2c2r0bm183,187c1r2c2r0"
    "bm178,188c1r2c2r0bm182,188c1r2c2r0"
    "bm178,189c1r5c2r0",
    // 15: a
    "bm188,183c1r6c2r0"
    "bm193,184c1r2c2r0"
    "bm193,185c1r2c2r0"
    "bm188,186c1r7c2r0"
    "bm187,187c1r2c2r0bm193,187c1r2c2r0"
    "bm187,188c1r2c2r0bm193,188c1r2c2r0"
    "bm188,189c1r7c2r0",
    // 16: r
    "bm197,183c1r2c2r0bm201,183c1r3c2r0"
    "bm197,184c1r4c2r0"
    "bm197,185c1r3c2r0"
    "bm197,186c1r2c2r0"
    "bm197,187c1r2c2r0"
    "bm197,188c1r2c2r0"
    "bm197,189c1r2c2r0",
    // 17: o
    "bm248,183c1r6c2r0"
    "bm247,184c1r2c2r0bm253,184c1r2c2r0"
    "bm247,185c1r2c2r0bm253,185c1r2c2r0"
    "bm247,186c1r2c2r0bm253,186c1r2c2r0"
    "bm247,187c1r2c2r0bm253,187c1r2c2r0"
    "bm247,188c1r2c2r0bm253,188c1r2c2r0"
    "bm248,189c1r6c2r0",
    // 18: r
    "bm257,183c1r2c2r0bm261,183c1r3c2r0"
    "bm257,184c1r4c2r0"
    "bm257,185c1r3c2r0"
    "bm257,186c1r2c2r0"
    "bm257,187c1r2c2r0"
    "bm257,188c1r2c2r0"
    "bm257,189c1r2c2r0",
    // 19: small key cap
    "bm291,199c3r26e1l28h6u13e2r26d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3l24",
    // 20: E
    "bm287,180c1r7c2r0"
    "bm287,181c1r2c2r0"
    "bm287,182c1r2c2r0"
    "bm287,183c1r2c2r0"
    "bm287,184c1r6c2r0"
    "bm287,185c1r2c2r0"
    "bm287,186c1r2c2r0"
    "bm287,187c1r2c2r0"
    "bm287,188c1r2c2r0"
    "bm287,189c1r7c2r0",
    // 21: s
    "bm297,183c1r5c2r0"
    "bm296,184c1r2c2r0"
    "bm296,185c1r2c2r0"
    "bm297,186c1r4c2r0"
    "bm300,187c1r2c2r0"
    "bm300,188c1r2c2r0"
    "bm296,189c1r5c2r0",
    // 22: c
    "bm305,183c1r5c2r0"
    "bm304,184c1r2c2r0"
    "bm304,185c1r2c2r0"
    "bm304,186c1r2c2r0"
    "bm304,187c1r2c2r0"
    "bm304,188c1r2c2r0"
    "bm305,189c1r5c2r0",
};

}  // namespace quizkit
