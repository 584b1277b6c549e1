#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "designs/axisymmetric/framework/formwiz_fields.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "mandrel/list_reader.h"

namespace wyndra {

// One value of a design, by member: a double or an int of the design's
// value record V.
template <class V>
struct DesignValue {
  double V::*real = nullptr;
  int V::*integer = nullptr;
};

// One row of a design's sheet.
template <class V>
struct SheetRow {
  int label;
  float lower;
  float upper;
  DesignValue<V> value;
};

// Adds the rows to the field table: reals in single precision, integers as
// integer fields.
template <class V>
void add_sheet_rows(FormwizState& formwiz, const V& values, std::span<const SheetRow<V>> rows) {
  for (const SheetRow<V>& row : rows) {
    int status = 0;
    if (row.value.real) {
      formwiz_add_field(formwiz, row.label, kFieldReal, row.lower, row.upper,
                        static_cast<float>(values.*row.value.real), 0, status);
    } else {
      formwiz_add_field(formwiz, row.label, kFieldInteger, row.lower, row.upper, 0,
                        values.*row.value.integer, status);
    }
  }
}

// Reads the rows back in order, keeping a value only where it reads.
template <class V>
void read_sheet_rows(const FormwizState& formwiz, V& values, std::span<const SheetRow<V>> rows) {
  int index = 0;
  for (const SheetRow<V>& row : rows) {
    ++index;
    float real = 0;
    int integer = 0;
    int status = 0;
    if (row.value.real) {
      real = static_cast<float>(values.*row.value.real);
      formwiz_get_field(formwiz, index, real, integer, status);
      if (status == 0) values.*row.value.real = real;
    } else {
      integer = values.*row.value.integer;
      formwiz_get_field(formwiz, index, real, integer, status);
      if (status == 0) values.*row.value.integer = integer;
    }
  }
}

// Writes the values, one list-directed record each.
template <class V>
void write_par_values(ParWriter& out, const V& values, std::span<const DesignValue<V>> records) {
  for (const DesignValue<V>& record : records) {
    if (record.real) {
      out.real(values.*record.real);
    } else {
      out.integer(values.*record.integer);
    }
  }
}

// One record of a parameter file read by one list-directed read, its values
// reals or integers; false when it does not read, fault then naming the
// record and the field (by its label message, or by name; neither for a
// record of several fields).
inline bool read_par_record(ListReader& in, std::initializer_list<ListTarget> targets, bool real,
                            ParReadFault& fault, int label = 0, std::string_view name = {}) {
  const int status = in.read(targets);
  if (status == kReadOk) return true;
  fault.record = in.record_number() + (status == kReadEnd ? 1 : 0);
  fault.label = label;
  fault.more_labels.clear();
  fault.name = std::string(name);
  fault.kind = status == kReadEnd  ? ParValueFault::missing
               : in.beyond_range() ? ParValueFault::beyond_range
               : real              ? ParValueFault::not_a_number
                                   : ParValueFault::not_a_whole_number;
  return false;
}

// Reads the values one list-directed read each, from the reader's position.
// A value that does not read stays as it was and ends the reading; returns
// the number of values read and the status of the read that stopped.
template <class V>
int read_par_values(ListReader& in, V& values, std::span<const DesignValue<V>> records,
                    int& status) {
  int count = 0;
  status = kReadOk;
  for (const DesignValue<V>& record : records) {
    if (record.real) {
      double v = values.*record.real;
      status = in.read({v});
      if (status != kReadOk) return count;
      values.*record.real = v;
    } else {
      int v = values.*record.integer;
      status = in.read({v});
      if (status != kReadOk) return count;
      values.*record.integer = v;
    }
    ++count;
  }
  return count;
}

}  // namespace wyndra
