#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A contest server for tests, on 127.0.0.1: for each request it is told what to send back,
// byte for byte, or to take the request and never answer.
namespace ludavia::test {

struct Reponse {
  std::string octets;    // the whole answer as sent
  bool silence = false;  // take the request, then never answer
};

// An answer with this status line, headers and body (Content-Length added).
Reponse reponse_http(int statut, const std::string& raison, const std::string& corps,
                     const std::vector<std::string>& entetes = {});

class ServeurConcours {
 public:
  explicit ServeurConcours(std::function<Reponse(const std::string& cible)> repondre);
  ~ServeurConcours();
  ServeurConcours(const ServeurConcours&) = delete;
  ServeurConcours& operator=(const ServeurConcours&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request targets received so far, in order.
  std::vector<std::string> cibles();

 private:
  void boucle();

  std::function<Reponse(const std::string&)> repondre_;
  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> arret_{false};
  std::mutex verrou_;
  std::vector<std::string> cibles_;
  std::vector<int> muettes_;
  std::thread fil_;
};

}  // namespace ludavia::test
