#!/usr/bin/env bash
# Makes the test servers' certificates once for a whole test run (ctest runs
# it first as a fixture): a trusted test authority with a server
# certificate for 127.0.0.1 and localhost, and a stranger authority nobody
# trusts with one of its own. KEY is ec (P-256) or rsa (2048 bits: Wine's
# certificate check refuses some valid ECDSA signatures now and then).
#
#   bash scripts/test-certificates.sh FOLDER ec|rsa
set -euo pipefail
folder=$1
case $2 in
  ec) key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes) ;;
  rsa) key=(-newkey rsa:2048 -nodes) ;;
  *) echo "usage: test-certificates.sh FOLDER ec|rsa" >&2; exit 2 ;;
esac
work=$(mktemp -d "${folder%/}.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:services.vinegrid.test" > san.ext
for name in authority stranger-authority; do
  openssl req -x509 "${key[@]}" -days 2 -subj "/CN=Vinegrid-$name" -keyout "$name.key" -out "$name.pem" 2> /dev/null
done
for pair in server:authority stranger:stranger-authority; do
  name=${pair%%:*} signer=${pair#*:}
  openssl req "${key[@]}" -subj /CN=127.0.0.1 -keyout "$name.key" -out "$name.csr" 2> /dev/null
  openssl x509 -req -days 2 -in "$name.csr" -CA "$signer.pem" -CAkey "$signer.key" -CAcreateserial \
    -extfile san.ext -out "$name.pem" 2> /dev/null
done
# The new set takes the old one's place whole, so that a test never reads
# a half-made set.
rm -rf "$folder"
mv "$work" "$folder"
trap - EXIT
