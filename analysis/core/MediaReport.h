// What one analysis found: streams of each kind, each a list of named fields with UTF-8 values.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/StreamKinds.h"

namespace vxa {

// The name of a catalogued field, of any section: what a lookup of a stream whose kind the code
// does not know takes. Written in the code, it is checked against the catalogue when the code is
// compiled. A name made while the library runs (a caller's query) goes through Unchecked.
class FieldName {
 public:
  template <std::size_t N>
  consteval FieldName(const char (&name)[N])  // NOLINT(google-explicit-constructor): literals
      : FieldName(std::string_view(name, N - 1)) {}
  consteval FieldName(std::string_view name)  // NOLINT(google-explicit-constructor)
      : name_(name) {
    if (!IsCatalogued(name)) throw "not a field of the catalogue (core/CatalogueFields.h)";
  }
  constexpr FieldName() = default;
  // A name known only at run time; it need not be catalogued (a lookup of it then finds nothing).
  static constexpr FieldName Unchecked(std::string_view name) { return FieldName(name, 0); }

  constexpr std::string_view View() const { return name_; }
  constexpr bool empty() const { return name_.empty(); }
  friend constexpr bool operator==(FieldName a, FieldName b) { return a.name_ == b.name_; }
  friend constexpr auto operator<=>(FieldName a, FieldName b) { return a.name_ <=> b.name_; }

 private:
  constexpr FieldName(std::string_view name, int /*unchecked*/) : name_(name) {}
  std::string_view name_;
};

// The name of a field that the sections of every kind in Ks list. Written in the code, it is
// checked when the code is compiled: a misspelled name, or one of another section ("Width" on an
// Audio stream), does not compile. A name made while the library runs (a numbered chapter entry,
// a name copied from a stream of the same kind) goes through Unchecked.
template <Kind... Ks>
class Field {
  static_assert(sizeof...(Ks) > 0, "a field of at least one section");

 public:
  template <std::size_t N>
  consteval Field(const char (&name)[N])  // NOLINT(google-explicit-constructor): literals
      : Field(std::string_view(name, N - 1)) {}
  consteval Field(std::string_view name) : name_(name) {  // NOLINT(google-explicit-constructor)
    if (!IsCatalogued(name)) throw "not a field of the catalogue (core/CatalogueFields.h)";
    if (!(IsSectionField(Ks, name) && ...))
      throw "not a field of the stream's section of the catalogue (core/CatalogueFields.h)";
  }
  // No field: what a table gives for what it does not map.
  constexpr Field() = default;
  static constexpr Field Unchecked(std::string_view name) { return Field(name, 0); }

  constexpr std::string_view View() const { return name_; }
  constexpr bool empty() const { return name_.empty(); }
  constexpr operator FieldName() const {  // NOLINT(google-explicit-constructor): a name is a name
    return FieldName::Unchecked(name_);
  }
  friend constexpr bool operator==(Field a, Field b) { return a.name_ == b.name_; }
  friend constexpr auto operator<=>(Field a, Field b) { return a.name_ <=> b.name_; }

 private:
  constexpr Field(std::string_view name, int /*unchecked*/) : name_(name) {}
  std::string_view name_;
};

using GeneralField = Field<Kind::General>;
using VideoField = Field<Kind::Video>;
using AudioField = Field<Kind::Audio>;
using TextField = Field<Kind::Text>;
using ChaptersField = Field<Kind::Chapters>;
using ImageField = Field<Kind::Image>;
using MenuField = Field<Kind::Menu>;

// A field of kind K's section, in a parameter beside the stream it names a field of: the stream
// alone gives K (`template <Kind K> void SetOnce(Fields<K>& fields, SectionField<K> name)`).
template <Kind K>
using SectionField = std::type_identity_t<Field<K>>;

template <Kind... Ks>
class StreamOf;

// A stream's fields, as they are read: whatever its kind, by any name. Streams are filled as
// the Fields of their kind.
class StreamFields {
 public:
  // The field's value, or null when it is not set.
  const std::string* Find(FieldName name) const;
  bool Has(FieldName name) const { return Find(name) != nullptr; }
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields_; }
  enum class Merge { Replace, KeepExisting };

 protected:
  StreamFields() = default;
  // Sets a field; an empty value removes it, so "not found" and "empty" read the same.
  void SetField(std::string_view name, std::string value);
  // Sets the fields of `other` here: over the ones already set, or only where none is.
  void SetAllFields(const StreamFields& other, Merge merge);

 private:
  template <Kind... Ks>
  friend class StreamOf;
  std::vector<std::pair<std::string, std::string>> fields_;
};

// A stream of kind K: it is given the names of K's section alone.
template <Kind K>
class Fields : public StreamFields {
 public:
  static constexpr Kind kKind = K;
  using Name = Field<K>;

  // Sets a field; an empty value removes it, so "not found" and "empty" read the same.
  void Set(Name name, std::string value) { SetField(name.View(), std::move(value)); }
  void Set(Name name, const char* value) { SetField(name.View(), std::string(value)); }
  const std::string* Find(Name name) const { return StreamFields::Find(name); }
  bool Has(Name name) const { return StreamFields::Has(name); }
  // Sets the fields of `other`, a stream of the same kind: over the ones already set, or only
  // where none is.
  void SetAll(const Fields& other, Merge merge) { SetAllFields(other, merge); }
};

using GeneralFields = Fields<Kind::General>;
using VideoFields = Fields<Kind::Video>;
using AudioFields = Fields<Kind::Audio>;
using TextFields = Fields<Kind::Text>;
using ChaptersFields = Fields<Kind::Chapters>;
using ImageFields = Fields<Kind::Image>;
using MenuFields = Fields<Kind::Menu>;

// A stream whose kind is one of Ks, chosen while the library runs (a track's type): it is given
// the names that all those sections list, and gives the stream as its own kind for the others.
// Empty (it sets nothing) when made of a kind outside Ks.
template <Kind... Ks>
class StreamOf {
 public:
  using Name = Field<Ks...>;

  StreamOf() = default;
  template <Kind K>
  StreamOf(Fields<K>& stream)  // NOLINT(google-explicit-constructor): any stream of those kinds
      : stream_(&stream), kind_(K) {
    static_assert(((K == Ks) || ...), "a stream of one of the kinds");
  }

  explicit operator bool() const { return stream_ != nullptr; }
  Kind kind() const { return kind_; }
  void Set(Name name, std::string value) const {
    if (stream_ != nullptr) stream_->SetField(name.View(), std::move(value));
  }
  void Set(Name name, const char* value) const { Set(name, std::string(value)); }
  const std::string* Find(Name name) const {
    return stream_ == nullptr ? nullptr : stream_->Find(name);
  }
  bool Has(Name name) const { return Find(name) != nullptr; }
  // The stream as a stream of kind K, or null when it is of another kind.
  template <Kind K>
  Fields<K>* As() const {
    static_assert(((K == Ks) || ...), "one of the stream's possible kinds");
    return stream_ != nullptr && kind_ == K ? static_cast<Fields<K>*>(stream_) : nullptr;
  }
  // The stream as one of the kinds Js, a part of Ks; empty when it is of none of them.
  template <Kind... Js>
  StreamOf<Js...> Among() const {
    StreamOf<Js...> among;
    static_cast<void>(
        ((As<Js>() != nullptr ? (among = StreamOf<Js...>(*As<Js>()), true) : false) || ...));
    return among;
  }

 private:
  StreamFields* stream_ = nullptr;
  Kind kind_ = Kind::General;
};

// General's count of the streams of kind K.
template <Kind K>
requires(K != Kind::General) inline constexpr GeneralField kCountField{InfoOf(K).countField};

class MediaReport {
 public:
  MediaReport();
  GeneralFields& General() { return std::get<0>(streams_).front(); }
  const GeneralFields& General() const { return std::get<0>(streams_).front(); }
  // Appends a stream of the kind (General has exactly one, made here) and returns it.
  template <Kind K>
  Fields<K>& Add() {
    if constexpr (K == Kind::General)
      return General();
    else
      return Streams<K>().emplace_back();
  }
  // Appends a stream of `kind`, chosen while the library runs among Ks; none for another kind.
  template <Kind... Ks>
  StreamOf<Ks...> Add(Kind kind) {
    static_assert(sizeof...(Ks) > 0, "the kinds the stream may be of: Add<Kind::Video, ...>(kind)");
    StreamOf<Ks...> added;
    static_cast<void>(((kind == Ks ? (added = StreamOf<Ks...>(Add<Ks>()), true) : false) || ...));
    return added;
  }
  // The streams of kind K, in order.
  template <Kind K>
  std::deque<Fields<K>>& Streams() {
    return std::get<static_cast<std::size_t>(K)>(streams_);
  }
  template <Kind K>
  const std::deque<Fields<K>>& Streams() const {
    return std::get<static_cast<std::size_t>(K)>(streams_);
  }
  std::size_t Count(Kind kind) const;
  // The stream, or null when there is no such one.
  const StreamFields* Find(Kind kind, std::size_t number) const;

 private:
  template <typename Kinds>
  struct Store;
  template <std::size_t... I>
  struct Store<std::index_sequence<I...>> {
    // A deque keeps the streams already handed out in place when more are added.
    using Type = std::tuple<std::deque<Fields<static_cast<Kind>(I)>>...>;
  };
  typename Store<std::make_index_sequence<kKindCount>>::Type streams_;
};

// Number formatting shared by the parsers: integers as decimal, fractions to `decimals` places.
std::string Decimal(double value, int decimals);

// A time as a clock reads it, "HH:MM:SS.mmm" (hours beyond 99 in full), as chapter starts show.
std::string ClockText(std::uint64_t milliseconds);

}  // namespace vxa
