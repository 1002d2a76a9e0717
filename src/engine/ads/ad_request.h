/*
 * Plain data with a chaining builder: each Builder call changes one private request and returns
 * the builder, and Build copies the result out.
 */
#pragma once
// What an ad load asks for: test devices, keywords, targeting and extras.
// Built with AdRequest::Builder; list members keep the order they were added in.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

enum class Gender { Unknown, Male, Female };

// Nothing checks the ranges, and the default month and day of 0 lie outside them, so a default
// Date is not a real day.
struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const Date&, const Date&) = default;
};

struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  std::optional<Gender> gender;
  std::optional<Date> birthday;
  std::optional<bool> tagForChildDirectedTreatment;
  std::vector<std::pair<std::string, std::string>> extras;

  // The optionals are tested for presence, not value: TagForChildDirectedTreatment(false) or
  // SetGender(Gender::Unknown) already makes the request non-empty.
  bool Empty() const {
    return testDevices.empty() && keywords.empty() && !gender && !birthday && !tagForChildDirectedTreatment &&
           extras.empty();
  }

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& AddTestDevice(std::string id) {
    request_.testDevices.push_back(std::move(id));
    return *this;
  }
  Builder& AddKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  Builder& SetGender(Gender value) {
    request_.gender = value;
    return *this;
  }
  Builder& SetBirthday(Date date) {
    request_.birthday = date;
    return *this;
  }
  Builder& TagForChildDirectedTreatment(bool tag) {
    request_.tagForChildDirectedTreatment = tag;
    return *this;
  }
  // Pairs are appended, so adding the same key twice keeps both entries.
  Builder& AddExtra(std::string key, std::string value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  // Returns a copy, so the builder can be changed and built again without touching earlier
  // requests.
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

}  // namespace engine::ads
