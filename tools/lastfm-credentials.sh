#!/bin/sh
# Prints the masked form of the Last.fm API key and shared secret for a build:
#
#     printf '%s:%s' "$API_KEY" "$SHARED_SECRET" | sh tools/lastfm-credentials.sh
#     cmake --preset default -DVELUMORA_LASTFM_CREDENTIALS=<the printed text>
#
# Each byte of "key:secret" is combined by exclusive or with the program's 20-byte mask (the bytes
# of LastFMCredentials.cpp, in decimal), then the result is written as Base64. A trailing line
# break of the input is dropped. The masking keeps the pair from being read at a glance only.
set -eu
mask="90 195 23 142 43 244 97 9 215 60 165 72 155 18 230 127 52 200 13 177"
input=$(cat)
index=0
octal=""
for byte in $(printf '%s' "$input" | od -An -v -tu1); do
    position=$((index % 20 + 1))
    maskByte=$(echo "$mask" | cut -d' ' -f"$position")
    octal="$octal$(printf '\\%03o' $((byte ^ maskByte)))"
    index=$((index + 1))
done
printf "$octal" | base64 -w0
echo
