#pragma once

namespace Qel::Kestrav::Vantora::Rooms {

// Who receives a remote call: every member (the sender included), every other member, or one member.
struct CallTarget {
    enum class Kind { All, Others, Actor };

    static CallTarget All() { return {Kind::All, 0}; }
    static CallTarget Others() { return {Kind::Others, 0}; }
    static CallTarget ToActor(int actor) { return {Kind::Actor, actor}; }

    Kind mKind = Kind::All;
    int mActor = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
