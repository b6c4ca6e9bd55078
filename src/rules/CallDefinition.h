#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Result.h"
#include "ports/Callbacks.h"
#include "rules/CallArguments.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A remote call as the room carries it: a name and typed arguments in wire order.
using WireArgument = std::variant<int, bool, std::string, std::vector<int>>;
struct WireCall {
    std::string mName;
    std::vector<WireArgument> mArguments;

    friend bool operator==(const WireCall&, const WireCall&) = default;
};

// Who may send a call: the device that plays a seat (or, for a seat no device plays, the master client).
enum class SenderRule {
    // The seat whose turn it is.
    ActiveSeat,
    // The seat named by argument mSeatArgument.
    NamedSeat,
    // The named seat, or the master, which folds a bidder whose bid time ran out.
    NamedSeatOrMasterOnceBidTimeRanOut,
    Master,
    // The master, once the turn's time ran out by the room service's clock.
    MasterOnceTurnTimeRanOut,
    // The named seat, or only the master when the boolean argument after it says the seat's device left.
    NamedSeatOrMasterForDeparture,
};

template <auto Procedure>
struct CallBinding;

// What names a procedure's calls: its address, one for every call of it.
template <auto Procedure>
inline constexpr char kCallTag = 0;

// The queue's leave to execute one call. A call procedure given none only checks; only the queue makes
// one, so that nothing outside it runs a call past the replay record and the other devices.
class CallRun {
public:
    // Handed on to whatever ends the call (an animation, a window): the queue moves on when it runs.
    JobQueueComplete TakeCompletion() { return std::move(mOnComplete); }

private:
    template <auto>
    friend struct CallBinding;
    explicit CallRun(JobQueueComplete onComplete) : mOnComplete(std::move(onComplete)) {}

    JobQueueComplete mOnComplete;
};

// How an argument type of a call procedure reads from and writes to a call text.
template <class T>
struct CallArgument;

template <ArgumentKind Kind>
struct CallArgument<CallNumber<Kind>> {
    static constexpr ArgumentKind kKind = Kind;
    static CallNumber<Kind> FromField(const CallFields& fields, std::size_t k) {
        return CallNumber<Kind>(fields.Int(k));
    }
    static void AppendText(std::string& text, CallNumber<Kind> value) { text += std::to_string(int{value}); }
    static std::optional<std::string> Problem(const GameManager& game, CallNumber<Kind> value) {
        return NumberRangeProblem(Kind, value, game);
    }
    static int Number(CallNumber<Kind> value) { return value; }
    static WireArgument ToWire(CallNumber<Kind> value) { return int{value}; }
    static std::optional<CallNumber<Kind>> FromWire(const WireArgument& argument) {
        const int* number = std::get_if<int>(&argument);
        return number != nullptr ? std::optional(CallNumber<Kind>(*number)) : std::nullopt;
    }
};

template <>
struct CallArgument<bool> {
    static constexpr ArgumentKind kKind = ArgumentKind::Flag;
    static bool FromField(const CallFields& fields, std::size_t k) { return fields.Bool(k); }
    static void AppendText(std::string& text, bool value) { text += value ? "True" : "False"; }
    static std::optional<std::string> Problem(const GameManager&, bool) { return std::nullopt; }
    static int Number(bool value) { return value ? 1 : 0; }
    static WireArgument ToWire(bool value) { return value; }
    static std::optional<bool> FromWire(const WireArgument& argument) {
        const bool* flag = std::get_if<bool>(&argument);
        return flag != nullptr ? std::optional(*flag) : std::nullopt;
    }
};

template <>
struct CallArgument<CardList> {
    static constexpr ArgumentKind kKind = ArgumentKind::Cards;
    // The text has passed the card-list check already.
    static CardList FromField(const CallFields& fields, std::size_t k) {
        return CardList::FromText(fields.Text(k)).value_or(CardList());
    }
    static void AppendText(std::string& text, const CardList& value) { value.AppendText(text); }
    static std::optional<std::string> Problem(const GameManager& game, const CardList& value) {
        if (Platform::Status cards = CheckCardList(value, game); !cards) {
            return "is no card list: " + cards.Message();
        }
        return std::nullopt;
    }
    static int Number(const CardList&) { return 0; }
    static WireArgument ToWire(const CardList& value) {
        std::string text;
        value.AppendText(text);
        return text;
    }
    // Only a list written as this device writes it: any other text is checked as text, for the reason.
    static std::optional<CardList> FromWire(const WireArgument& argument) {
        const std::string* text = std::get_if<std::string>(&argument);
        std::optional<CardList> cards = text != nullptr ? CardList::FromText(*text) : std::nullopt;
        if (!cards || std::get<std::string>(ToWire(*cards)) != *text) {
            return std::nullopt;
        }
        return cards;
    }
};

// A call procedure checks a call against the game and, given a run, executes it; every queued call is
// one: Platform::Status Procedure(GameManager& game, CallRun* run, Arguments...).
template <auto Procedure>
struct CallSignature;

template <class... Arguments, Platform::Status (*Procedure)(GameManager&, CallRun*, Arguments...)>
struct CallSignature<Procedure> {
    using Tuple = std::tuple<Arguments...>;
    static constexpr std::size_t kCount = sizeof...(Arguments);
    static constexpr std::array<char, kCount + 1> kKinds{static_cast<char>(CallArgument<Arguments>::kKind)...,
                                                         '\0'};
};

// A call as a procedure takes it: which procedure, and its arguments packed one after the other. Its size
// is fixed, so that posting and queueing a call allocates nothing.
class TypedCall {
public:
    static constexpr std::size_t kCapacity = 160;

    template <auto Procedure, class... Arguments>
    static TypedCall Of(const Arguments&... arguments) {
        static_assert((sizeof(Arguments) + ... + 0) <= kCapacity, "the call's arguments do not fit");
        static_assert((std::is_trivially_copyable_v<Arguments> && ...), "arguments are copied as bytes");
        TypedCall call(&kCallTag<Procedure>);
        std::size_t offset = 0;
        ((std::memcpy(call.mArguments.data() + offset, &arguments, sizeof(Arguments)),
          offset += sizeof(Arguments)),
         ...);
        return call;
    }

    // Which procedure the call is for: the same for every call of it.
    const void* Tag() const { return mTag; }
    const std::byte* Arguments() const { return mArguments.data(); }

private:
    explicit TypedCall(const void* tag) : mTag(tag) {}

    const void* mTag;
    std::array<std::byte, kCapacity> mArguments{};
};

// One queued call: its wire name, the kinds of its arguments (one letter each, as ArgumentKind), who may
// send it, and its procedure with what converts its typed arguments.
struct CallDefinition {
    std::string_view mName;
    std::string_view mKinds;
    SenderRule mSender;
    std::size_t mSeatArgument;
    // Which procedure the row is for, as TypedCall::Tag names it.
    const void* mTag;
    // The typed call of a text that is well formed for the row.
    TypedCall (*mFromFields)(const CallFields& fields);
    void (*mAppendArguments)(const TypedCall& call, std::string& text);
    // The arguments as the room carries them, and back: nothing when they are not exactly the row's.
    std::vector<WireArgument> (*mToWire)(const TypedCall& call);
    std::optional<TypedCall> (*mFromWire)(const std::vector<WireArgument>& arguments);
    // Argument k (from 1) as a number: a seat, a tile, a die, an amount, a flag as 1 or 0.
    int (*mNumberAt)(const TypedCall& call, std::size_t k);
    // Every argument lies in its range for this game; the message says which does not.
    Platform::Status (*mCheckRanges)(const GameManager& game, const TypedCall& call);
    // The procedure, as a check only or run by the queue.
    Platform::Status (*mCheck)(GameManager& game, const TypedCall& call);
    void (*mExecute)(GameManager& game, const TypedCall& call, JobQueueComplete onComplete);
};

template <auto Procedure>
struct CallBinding {
    using Signature = CallSignature<Procedure>;
    using Tuple = typename Signature::Tuple;

    static TypedCall FromFields(const CallFields& fields) {
        return FromFields(fields, std::make_index_sequence<Signature::kCount>());
    }
    template <std::size_t... K>
    static TypedCall FromFields(const CallFields& fields, std::index_sequence<K...>) {
        return TypedCall::Of<Procedure>(
            CallArgument<std::tuple_element_t<K, Tuple>>::FromField(fields, K + 1)...);
    }

    static Tuple FromTyped(const TypedCall& call) {
        Tuple arguments;
        std::size_t offset = 0;
        std::apply(
            [&](auto&... argument) {
                ((std::memcpy(&argument, call.Arguments() + offset, sizeof(argument)),
                  offset += sizeof(argument)),
                 ...);
            },
            arguments);
        return arguments;
    }

    static void AppendArguments(const TypedCall& call, std::string& text) {
        std::apply(
            [&text](const auto&... arguments) {
                ((text += ',', CallArgument<std::decay_t<decltype(arguments)>>::AppendText(text, arguments)),
                 ...);
            },
            FromTyped(call));
    }

    static std::vector<WireArgument> ToWire(const TypedCall& call) {
        return std::apply(
            [](const auto&... arguments) {
                return std::vector<WireArgument>{
                    CallArgument<std::decay_t<decltype(arguments)>>::ToWire(arguments)...};
            },
            FromTyped(call));
    }

    static std::optional<TypedCall> FromWire(const std::vector<WireArgument>& arguments) {
        if (arguments.size() != Signature::kCount) {
            return std::nullopt;
        }
        return FromWireAt(arguments, std::make_index_sequence<Signature::kCount>());
    }
    template <std::size_t... K>
    static std::optional<TypedCall> FromWireAt(const std::vector<WireArgument>& arguments,
                                               std::index_sequence<K...>) {
        const std::tuple<std::optional<std::tuple_element_t<K, Tuple>>...> values{
            CallArgument<std::tuple_element_t<K, Tuple>>::FromWire(arguments[K])...};
        if (!(std::get<K>(values).has_value() && ...)) {
            return std::nullopt;
        }
        return TypedCall::Of<Procedure>(*std::get<K>(values)...);
    }

    static int NumberAt(const TypedCall& call, std::size_t k) {
        int number = 0;
        std::size_t position = 0;
        std::apply(
            [&](const auto&... arguments) {
                ((++position == k
                      ? number = CallArgument<std::decay_t<decltype(arguments)>>::Number(arguments)
                      : 0),
                 ...);
            },
            FromTyped(call));
        return number;
    }

    static Platform::Status CheckRanges(const GameManager& game, const TypedCall& call) {
        Platform::Status verdict = Platform::Status::Ok();
        std::size_t position = 0;
        std::apply(
            [&](const auto&... arguments) {
                ((verdict ? void(verdict = CheckRange(game, ++position, arguments)) : void()), ...);
            },
            FromTyped(call));
        return verdict;
    }
    template <class T>
    static Platform::Status CheckRange(const GameManager& game, std::size_t k, const T& value) {
        const std::optional<std::string> problem = CallArgument<T>::Problem(game, value);
        if (!problem) {
            return Platform::Status::Ok();
        }
        std::string text;
        CallArgument<T>::AppendText(text, value);
        return Platform::Status::Error("argument " + std::to_string(k) + " (\"" + text + "\") " + *problem);
    }

    static Platform::Status Check(GameManager& game, const TypedCall& call) {
        return std::apply(
            [&game](const auto&... arguments) { return Procedure(game, nullptr, arguments...); },
            FromTyped(call));
    }

    static void Execute(GameManager& game, const TypedCall& call, JobQueueComplete onComplete) {
        CallRun run(std::move(onComplete));
        std::apply([&](const auto&... arguments) { static_cast<void>(Procedure(game, &run, arguments...)); },
                   FromTyped(call));
    }
};

// The table row of a call: the wire name, the procedure, and who may send it (for a rule that names a seat,
// the argument that does, counting from 1).
template <auto Procedure>
constexpr CallDefinition DefineCall(std::string_view name, SenderRule sender, std::size_t seatArgument = 0) {
    using Binding = CallBinding<Procedure>;
    return CallDefinition{name,
                          std::string_view(Binding::Signature::kKinds.data(), Binding::Signature::kCount),
                          sender,
                          seatArgument,
                          &kCallTag<Procedure>,
                          &Binding::FromFields,
                          &Binding::AppendArguments,
                          &Binding::ToWire,
                          &Binding::FromWire,
                          &Binding::NumberAt,
                          &Binding::CheckRanges,
                          &Binding::Check,
                          &Binding::Execute};
}

// The arguments a sender passes are exactly the procedure's, so that the compiler rejects a call with
// arguments missing, extra, swapped or of the wrong kind.
template <auto Procedure, class... Arguments>
concept CallArgumentsOf =
    std::same_as<typename CallSignature<Procedure>::Tuple, std::tuple<std::remove_cvref_t<Arguments>...>>;

}  // namespace Qel::Kestrav::Vantora
